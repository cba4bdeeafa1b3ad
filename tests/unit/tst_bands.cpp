/*
 * Checks how a band is read from the server's JSON, how its image address is formed, how the band
 * providers load and release their data, and how the band card shows a band. The parsing tests
 * build JSON text and pass it through Band::fromJson. The provider tests run a ProviderContainer
 * whose API client is replaced by one that talks to a local TestServer, then read the requests
 * that server recorded. The card tests load BandCard.qml into a QQuickView with a band as its
 * initial property and inspect named items. The server starts once for the whole run and is reset
 * before each test, and a test fails in cleanup if the server recorded contract failures.
 */
#include "api/api_client.h"
#include "api/app_server.h"
#include "build_settings.h"
#include "models/band.h"
#include "providers/app_providers.h"
#include "providers/bands_provider.h"
#include "providers/provider_container.h"
#include "qml_test_setup.h"
#include "test_server.h"
#include "utils/server_address.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// One band read from the JSON text of its object.
std::optional<Band> readBand(const QByteArray &json, QString *error = nullptr)
{
    // Unparsable text or a non-object gives an empty QJsonObject here, so the result is then
    // whatever fromJson makes of no fields at all.
    return Band::fromJson(QJsonDocument::fromJson(json).object(), error);
}

// Every field of a band, links included.
QJsonObject everyField()
{
    // The id is a JSON number and the description holds an HTML entity, so readsEveryField can
    // check that the id turns into text and that the entity is decoded.
    return {{QStringLiteral("id"), 11},
            {QStringLiteral("name"), QStringLiteral("Stahlkappe")},
            {QStringLiteral("slug"), QStringLiteral("stahlkappe")},
            {QStringLiteral("image_url"), QStringLiteral("/img/s.png")},
            {QStringLiteral("description"), QStringLiteral("Oi! &ndash; laut")},
            {QStringLiteral("genres"), QJsonArray{QStringLiteral("Oi!"), QStringLiteral("Streetpunk")}},
            {QStringLiteral("website"), QStringLiteral("https://w.example")},
            {QStringLiteral("facebook_url"), QStringLiteral("https://f.example")},
            {QStringLiteral("instagram_url"), QStringLiteral("https://i.example")},
            {QStringLiteral("bandcamp_url"), QStringLiteral("https://b.example")},
            {QStringLiteral("spotify_url"), QStringLiteral("https://s.example")},
            {QStringLiteral("youtube_url"), QStringLiteral("https://y.example")},
            {QStringLiteral("discogs_url"), QStringLiteral("https://d.example")},
            {QStringLiteral("event_count"), 4},
            {QStringLiteral("location_count"), 2}};
}

// The built-in site address and the path are joined as they are, with no slash added or removed;
// the imageAddress rows rely on this for "img/x.png".
QString siteAddress(const QString &path)
{
    return builtInServerAddress(BuildSettings::stationWebsiteUrl) + path;
}

} // namespace

class TestBands : public QObject
{
    Q_OBJECT
private slots:
    // The AppServer needs the base URL, which the test server only has once it has started, so it
    // is built here after start(); useDouble later hands it to each API client.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
    }

    // Cleared before each test so that request counts and queued answers from an earlier test do
    // not leak into requests(path) here.
    void init() { m_server.reset(); }

    void cleanup()
    {
        // Any breach of the expected request contract that the test server saw during the test
        // fails it, and the recorded failures are printed as JSON.
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void readsEveryField()
    {
        QString error;
        const std::optional<Band> band = Band::fromJson(everyField(), &error);
        QVERIFY2(band, qPrintable(error));
        // The numeric id 11 comes back as the text "11".
        QCOMPARE(band->id, QStringLiteral("11"));
        QCOMPARE(band->name, QStringLiteral("Stahlkappe"));
        QCOMPARE(band->slug, std::optional<QString>(QStringLiteral("stahlkappe")));
        QCOMPARE(band->imageUrl, std::optional<QString>(QStringLiteral("/img/s.png")));
        // The &ndash; entity in the description is decoded to the en dash U+2013.
        QCOMPARE(band->description, QStringLiteral("Oi! \u2013 laut"));
        QCOMPARE(band->genres, (QStringList{QStringLiteral("Oi!"), QStringLiteral("Streetpunk")}));
        // The seven link fields are gathered in one list, so a single comparison checks all of
        // them in this order.
        const QList<std::optional<QString>> links{band->website,     band->facebookUrl, band->instagramUrl,
                                                  band->bandcampUrl, band->spotifyUrl,  band->youtubeUrl,
                                                  band->discogsUrl};
        QCOMPARE(links, (QList<std::optional<QString>>{
                            QStringLiteral("https://w.example"), QStringLiteral("https://f.example"),
                            QStringLiteral("https://i.example"), QStringLiteral("https://b.example"),
                            QStringLiteral("https://s.example"), QStringLiteral("https://y.example"),
                            QStringLiteral("https://d.example")}));
        QCOMPARE(band->eventCount, std::optional<qint64>(4));
        QCOMPARE(band->locationCount, std::optional<qint64>(2));
    }

    void missingAndNullFields()
    {
        // Nulls and absent keys both read as empty: texts as empty strings, optional fields as
        // nullopt and genres as an empty list, and neither makes the read fail. Here id,
        // location_count and genres are absent altogether.
        const std::optional<Band> band = readBand(
            R"({"name": null, "slug": null, "image_url": null, "imageUrl": "/b.png", "description": null,
                "website": null, "event_count": null})");
        QVERIFY(band);
        QCOMPARE(band->id, QString());
        QCOMPARE(band->name, QString());
        QCOMPARE(band->slug, std::nullopt);
        // The first key that is present and not null wins.
        QCOMPARE(band->imageUrl, std::optional<QString>(QStringLiteral("/b.png")));
        QCOMPARE(band->description, QString());
        QCOMPARE(band->website, std::nullopt);
        QCOMPARE(band->eventCount, std::nullopt);
        QCOMPARE(band->locationCount, std::nullopt);
        QVERIFY(band->genres.isEmpty());
    }

    // The name decodes named and numeric HTML entities and accepts numbers as text. The slug
    // converts numbers but keeps entities as written. An empty expected slug stands for no slug.
    void texts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("named entity")
            << QByteArray(R"({"name": "AC&amp;DC"})") << QStringLiteral("AC&DC") << QString();
        QTest::newRow("numeric reference")
            << QByteArray("{\"name\": \"M&#252;nster\"}") << QStringLiteral("Münster") << QString();
        QTest::newRow("number as text")
            << QByteArray(R"({"name": 42, "slug": 7})") << QStringLiteral("42") << QStringLiteral("7");
        QTest::newRow("slug keeps entities")
            << QByteArray(R"({"slug": "a&amp;b"})") << QString() << QStringLiteral("a&amp;b");
    }

    void texts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(QString, slug);
        const std::optional<Band> band = readBand(json);
        QVERIFY(band);
        QCOMPARE(band->name, name);
        // A missing slug and an empty one both compare as an empty string here.
        QCOMPARE(band->slug.value_or(QString()), slug);
    }

    // A text value is split at commas and each piece is trimmed, yet empty pieces are kept ("a,,b"
    // gives three entries). A list is taken unchanged, with no splitting or trimming. A non-text
    // entry in a list fails the whole read, while null, a number or an object in place of the list
    // reads as no genres.
    void genres_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("genres");
        QTest::newRow("text of two") << QByteArray(R"("Punk, Oi")") << true
                                     << QStringList{QStringLiteral("Punk"), QStringLiteral("Oi")};
        QTest::newRow("empty text") << QByteArray(R"("")") << true << QStringList();
        QTest::newRow("empty piece kept") << QByteArray(R"("a,,b")") << true
                                          << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
        QTest::newRow("list kept as it is")
            << QByteArray(R"([" Ska ", "Punk, Oi"])") << true
            << QStringList{QStringLiteral(" Ska "), QStringLiteral("Punk, Oi")};
        QTest::newRow("number in list") << QByteArray("[1]") << false << QStringList();
        QTest::newRow("null in list") << QByteArray(R"(["Oi!", null])") << false << QStringList();
        QTest::newRow("null") << QByteArray("null") << true << QStringList();
        QTest::newRow("number") << QByteArray("5") << true << QStringList();
        QTest::newRow("object") << QByteArray(R"({"a": "b"})") << true << QStringList();
    }

    void genres()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, ok);
        QFETCH(QStringList, genres);
        QString error;
        // The value is spliced into an object that also has an id, so only the genres field
        // decides the outcome.
        const std::optional<Band> band = readBand(R"({"id": 1, "genres": )" + value + "}", &error);
        QCOMPARE(band.has_value(), ok);
        // On failure the error must name the "genres" key, quotes included.
        if (ok)
            QCOMPARE(band->genres, genres);
        else
            QVERIFY2(error.contains(u"\"genres\""), qPrintable(error));
    }

    // A count must be a JSON integer that fits in 64 bits, or null. 1e19 exceeds the qint64
    // maximum of about 9.22e18, and a quoted "3" or a boolean is refused rather than converted.
    void counts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::newRow("integer") << QByteArray("3") << true << std::optional<qint64>(3);
        QTest::newRow("zero") << QByteArray("0") << true << std::optional<qint64>(0);
        QTest::newRow("null") << QByteArray("null") << true << std::optional<qint64>();
        QTest::newRow("fraction") << QByteArray("3.5") << false << std::optional<qint64>();
        QTest::newRow("beyond 64 bits") << QByteArray("1e19") << false << std::optional<qint64>();
        // Qt's parser stores an integral number as an integer however it is written.
        QTest::newRow("integral, written with a fraction")
            << QByteArray("3.0") << true << std::optional<qint64>(3);
        QTest::newRow("text") << QByteArray(R"("3")") << false << std::optional<qint64>();
        QTest::newRow("boolean") << QByteArray("true") << false << std::optional<qint64>();
    }

    void counts()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, ok);
        QFETCH(std::optional<qint64>, count);
        // Each row runs once for each count key, so both fields are held to the same rules, and a
        // failure must mention the key that caused it.
        for (const char *key : {"event_count", "location_count"}) {
            QString error;
            const std::optional<Band> band =
                readBand(QByteArray(R"({"id": 1, ")") + key + "\": " + value + "}", &error);
            QCOMPARE(band.has_value(), ok);
            if (!ok) {
                QVERIFY2(error.contains(QLatin1StringView(key)), qPrintable(error));
                continue;
            }
            QCOMPARE(QLatin1StringView(key) == "event_count" ? band->eventCount : band->locationCount, count);
        }
    }

    // Relative paths, with or without a leading slash, get the built-in site address in front.
    // http and https addresses, read from either image_url or imageUrl, are kept as they are.
    // Blank, empty or missing values give no address, shown by an empty expected column.
    void imageAddress_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("address");
        QTest::newRow("path") << QByteArray(R"({"image_url": "/img/x.png"})")
                              << siteAddress(QStringLiteral("/img/x.png"));
        QTest::newRow("nothing put between")
            << QByteArray(R"({"image_url": "img/x.png"})") << siteAddress(QStringLiteral("img/x.png"));
        QTest::newRow("https") << QByteArray("{\"image_url\": \"https://cdn.example/x.png\"}")
                               << QStringLiteral("https://cdn.example/x.png");
        QTest::newRow("http") << QByteArray("{\"imageUrl\": \"http://cdn.example/x.png\"}")
                              << QStringLiteral("http://cdn.example/x.png");
        QTest::newRow("blank") << QByteArray(R"({"image_url": "  "})") << QString();
        QTest::newRow("empty") << QByteArray(R"({"image_url": ""})") << QString();
        QTest::newRow("missing") << QByteArray("{}") << QString();
    }

    void imageAddress()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, address);
        const std::optional<Band> band = readBand(json);
        QVERIFY(band);
        // An empty expected address stands for nullopt, so blank and missing images must yield no
        // address at all rather than an empty string.
        QCOMPARE(band->imageAddress(), address.isEmpty() ? std::nullopt : std::optional<QString>(address));
    }

    // Three keyed watches run at once: the empty key loads the whole list, "wasser" runs a search
    // and "stahlkappe" loads a detail. The band data come from the test server.
    void holdersByKeyAgainstTheDouble()
    {
        ProviderContainer container;
        useDouble(container);
        {
            ProviderLease<BandsHolder> all = container.watch(bandsProvider, QString());
            ProviderLease<BandsHolder> found = container.watch(bandsProvider, QStringLiteral("wasser"));
            ProviderLease<BandDetailHolder> detail =
                container.watch(bandDetailProvider, QStringLiteral("stahlkappe"));
            // The requests are asynchronous, so QTRY_VERIFY keeps the event loop running until all
            // three holders finish.
            QTRY_VERIFY(!all->loading() && !found->loading() && !detail->loading());

            QCOMPARE(all->value()->size(), 3);
            QCOMPARE(all->value()->at(1).name, QStringLiteral("Rotz & Wasser"));
            QCOMPARE(all->value()->at(1).genres,
                     (QStringList{QStringLiteral("Punk"), QStringLiteral("Ska")}));
            QCOMPARE(found->value()->size(), 1);
            QCOMPARE(found->value()->first().id, QStringLiteral("12"));
            QCOMPARE(detail->value()->value(u"band")[u"name"].toString(), QStringLiteral("Stahlkappe"));

            // Only the two list requests are counted under this path, in the order they were
            // watched: the plain list sends no query and the search sends search=wasser.
            const QJsonArray sent = m_server.requests(QStringLiteral("/api/bands"));
            QCOMPARE(sent.size(), 2);
            QCOMPARE(sent.at(0)[u"rawQuery"].toString(), QString());
            QCOMPARE(sent.at(1)[u"rawQuery"].toString(), QStringLiteral("search=wasser"));
        }
        // Once the leases have left the scope, the container no longer keeps these holders alive.
        QVERIFY(!container.isAlive(bandsProvider, QString()));
        QVERIFY(!container.isAlive(bandDetailProvider, QStringLiteral("stahlkappe")));

        // A new watcher loads again.
        ProviderLease<BandsHolder> again = container.watch(bandsProvider, QString());
        QTRY_VERIFY(!again->loading());
        // The third request shows that the list was fetched anew rather than served from the
        // released holder.
        QCOMPARE(m_server.requests(QStringLiteral("/api/bands")).size(), 3);
    }

    // Each row queues one answer for one path. A refused status shows as the client's status
    // message, while a body in the wrong shape shows as an "Unexpected response format" message,
    // which names the field when a count is bad.
    void holdersPassTheClientsError_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("error");
        QTest::newRow("list refused") << QStringLiteral("/api/bands") << 503 << QStringLiteral("{}")
                                      << QStringLiteral("Serverfehler 503");
        QTest::newRow("list unreadable")
            << QStringLiteral("/api/bands") << 200
            << QStringLiteral(R"({"bands": [{"location_count": 1.5}]})")
            << QStringLiteral("Unexpected response format: \"location_count\" is not an integer");
        QTest::newRow("detail missing")
            << QStringLiteral("/api/bands/stahlkappe") << 404
            << QStringLiteral(R"({"error": "Band nicht gefunden"})") << QStringLiteral("Serverfehler 404");
        QTest::newRow("detail not an object")
            << QStringLiteral("/api/bands/stahlkappe") << 200 << QStringLiteral("[]")
            << QStringLiteral("Unexpected response format");
    }

    void holdersPassTheClientsError()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, raw);
        QFETCH(QString, error);
        // The answer is queued before the container exists, so the holder's first request already
        // meets it.
        m_server.setNextAnswer({.path = path, .status = status, .raw = raw});
        ProviderContainer container;
        useDouble(container);
        const bool list = path == QStringLiteral("/api/bands");
        // Both holder kinds are viewed through AsyncHolder, so loading, error and the untyped
        // value are checked the same way for the list and the detail.
        ProviderLease<AsyncHolder> lease =
            list ? ProviderLease<AsyncHolder>(container.watch(bandsProvider, QString()))
                 : ProviderLease<AsyncHolder>(
                       container.watch(bandDetailProvider, QStringLiteral("stahlkappe")));
        QTRY_VERIFY(!lease->loading());
        QCOMPARE(lease->error(), std::optional<QString>(error));
        // After an error no value is set, so the variant stays invalid.
        QVERIFY(!lease->variantValue().isValid());
    }

    void releasedHolderCancelsItsRequest()
    {
        // A one-minute delay keeps the answer pending long after the lease is dropped, so only a
        // cancelled request can mark the client as closed.
        m_server.setNextAnswer(
            {.path = QStringLiteral("/api/bands"), .body = QJsonArray(), .delayMs = 60000});
        ProviderContainer container;
        useDouble(container);
        ProviderLease<BandsHolder> lease = container.watch(bandsProvider, QStringLiteral("kappe"));
        // Waiting until the server has seen the request makes the reset cancel a request in
        // flight, not one that was never sent.
        QTRY_COMPARE(m_server.requests(QStringLiteral("/api/bands")).size(), 1);
        lease.reset();
        QTRY_VERIFY(m_server.requests(QStringLiteral("/api/bands")).first()[u"clientClosed"].toBool());
    }

    // The genre line shows at most the first three genres joined by " · " (four given, three
    // shown), and a single genre given as text shows alone. A count of zero still shows, while a
    // missing count hides the line. An empty expected line means the item is hidden.
    void cardShowsTheBand_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("genreLine");
        QTest::addColumn<QString>("eventLine");
        QTest::newRow("everything")
            << QByteArray(
                   R"({"name": "Stahlkappe", "genres": ["Oi!", "Streetpunk", "Punk", "Ska"], "event_count": 3})")
            << QStringLiteral("Oi! · Streetpunk · Punk") << QStringLiteral("3 Events");
        QTest::newRow("no count, one genre")
            << QByteArray(R"({"name": "Rotz", "genres": "Ska"})") << QStringLiteral("Ska") << QString();
        QTest::newRow("no genres, count zero")
            << QByteArray(R"({"name": "Leer", "event_count": 0})") << QString() << QStringLiteral("0 Events");
    }

    void cardShowsTheBand()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, genreLine);
        QFETCH(QString, eventLine);
        QQuickView view;
        setUpQml(*view.engine());
        QmlWarnings warnings(*view.engine());
        // readBand is dereferenced without a check, so the JSON of each row must parse into a
        // band.
        QVERIFY(showCard(view, *readBand(json)));

        QCOMPARE(item(view, "bandName")->property("text").toString(), readBand(json)->name);
        QQuickItem *genres = item(view, "bandGenres");
        QCOMPARE(genres->isVisible(), !genreLine.isEmpty());
        if (!genreLine.isEmpty())
            QCOMPARE(genres->property("text").toString(), genreLine);
        QQuickItem *events = item(view, "bandEvents");
        QCOMPARE(events->isVisible(), !eventLine.isEmpty());
        if (!eventLine.isEmpty())
            QVERIFY(hasText(events, eventLine));
        // Without a picture the placeholder shows.
        QVERIFY(item(view, "bandPlaceholder")->isVisible());
        // QmlWarnings collects the engine's warnings from before loading, so any QML warning
        // raised while loading or binding fails the row.
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    void cardPicture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("loads");
        QTest::newRow("loaded") << QStringLiteral("/images/band-stahlkappe.png") << true;
        QTest::newRow("failed") << QStringLiteral("/images/gibt-es-nicht.jpg") << false;
    }

    // The image address points at the test server, once at a file it serves and once at a path it
    // lacks. The failing row declares Qt's transfer warning as expected so that the warning does
    // not fail the test.
    void cardPicture()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        Band band;
        band.name = QStringLiteral("Stahlkappe");
        band.imageUrl = m_server.baseUrl() + path;
        QQuickView view;
        setUpQml(*view.engine());
        QmlWarnings warnings(*view.engine());
        if (!loads)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("Error transferring .*") + path));
        QVERIFY(showCard(view, band));

        QQuickItem *picture = item(view, "bandPicture");
        // The picture's source is the band's imageAddress, which keeps an http address unchanged.
        QCOMPARE(picture->property("source").toUrl(), QUrl(*band.imageAddress()));
        const int expected = loads ? 1 : 3; // Image.Ready, Image.Error
        QTRY_COMPARE(picture->property("status").toInt(), expected);
        // The picture and the placeholder swap visibility with the load result.
        QCOMPARE(picture->isVisible(), loads);
        QCOMPARE(item(view, "bandPlaceholder")->isVisible(), !loads);
        // A failed picture gives Qt's own report of the transfer, and nothing else.
        QCOMPARE(warnings.warnings.size(), loads ? 0 : 1);
    }

    // Three separate parts of the card each raise the root's tap signal once, so the card counts
    // as tappable across its whole area.
    void tapAnywhereOnTheCard()
    {
        QQuickView view;
        Band band;
        band.name = QStringLiteral("Stahlkappe");
        band.eventCount = 1;
        QVERIFY(showCard(view, band));
        QSignalSpy taps(view.rootObject(), SIGNAL(tap()));
        for (const char *part : {"bandName", "bandPlaceholder", "bandEvents"})
            clickItem(view, item(view, part));
        QCOMPARE(taps.size(), 3);
    }

private:
    // Replaces the container's API client factory, so that each provider the container creates
    // talks to m_appServer and, through it, to the test server.
    void useDouble(ProviderContainer &container)
    {
        container.overrideWith(apiClientProvider, [this](ProviderContainer &) {
            return std::make_unique<ApiClient>(*m_appServer);
        });
    }

    // Shows the card at 360 by 80 with the band as its initial property, and reports whether the
    // view loaded.
    static bool showCard(QQuickView &view, const Band &band)
    {
        return showView(view, QStringLiteral("widgets/BandCard.qml"),
                        {{QStringLiteral("band"), QVariant::fromValue(band)}}, QSize(360, 80));
    }

    // A missing item aborts the whole run with qFatal instead of failing one test, because each
    // caller dereferences the result at once.
    static QQuickItem *item(QQuickView &view, const char *name)
    {
        QQuickItem *found = findItem(view, QString::fromLatin1(name));
        if (!found)
            qFatal("no item %s", name);
        return found;
    }

    // Searches depth-first through the item and all its descendants for one whose text property
    // equals the given text, so text held by a child item counts too.
    static bool hasText(QQuickItem *parent, const QString &text)
    {
        if (parent->property("text").toString() == text)
            return true;
        const QList<QQuickItem *> children = parent->childItems();
        return std::any_of(children.begin(), children.end(),
                           [&text](QQuickItem *child) { return hasText(child, text); });
    }

    // Started once in initTestCase and shared by all tests; init resets it.
    TestServer m_server;
    QNetworkAccessManager m_network;
    // Declared after m_network, so it is destroyed before the network manager it was built with.
    std::unique_ptr<AppServer> m_appServer;
};

QTEST_MAIN(TestBands)
#include "tst_bands.moc"
