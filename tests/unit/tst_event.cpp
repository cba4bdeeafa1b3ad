/*
 * Tests of reading events from JSON, EventDate parsing and ISO output, EventsFilter equality and
 * hashing, and the event providers run against a local TestServer. initTestCase starts the server
 * once and builds one AppServer on it, while init resets the server before each test so request
 * logs and queued answers don't carry over. Provider tests make their own ProviderContainer and
 * route apiClientProvider to an ApiClient on that AppServer through useDouble. They then watch
 * providers by key through leases, which keep the holders alive only while they exist.
 */
#include "api/api_client.h"
#include "api/app_server.h"
#include "models/event.h"
#include "providers/app_providers.h"
#include "providers/events_provider.h"
#include "providers/provider_container.h"
#include "test_server.h"
#include "utils/event_date.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

#include <limits>

// EventsFilter must be a registered metatype before it can be a QTest data column.
Q_DECLARE_METATYPE(EventsFilter)

namespace {

// Malformed test JSON aborts with qFatal, since that is a fault in the test data and not a failed
// read. Read errors from Event::fromJson come back through `error`.
std::optional<Event> readEvent(const QByteArray &json, QString *error = nullptr)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        qFatal("test JSON does not parse: %s", json.constData());
    return Event::fromJson(document.object(), error);
}

// Expected dates go through the same parser as the code under test, so they compare equal field
// for field.
std::optional<EventDate> day(const char *text)
{
    return EventDate::parse(QString::fromLatin1(text));
}

} // namespace

class TestEvent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
    }

    void init() { m_server.reset(); }

    // The event page's location part: a blank slug gives way to the id.
    void slugOrId_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("slugOrId");
        // A slug that is empty or only spaces gives way to the id as text, "7".
        QTest::newRow("slug") << QByteArray(R"({"id": 7, "slug": "punk-im-park"})") << "punk-im-park";
        QTest::newRow("no slug") << QByteArray(R"({"id": 7})") << "7";
        QTest::newRow("empty slug") << QByteArray(R"({"id": 7, "slug": ""})") << "7";
        QTest::newRow("blank slug") << QByteArray(R"({"id": 7, "slug": "  "})") << "7";
    }

    void slugOrId()
    {
        QFETCH(QByteArray, json);
        const std::optional<Event> event = Event::fromJson(QJsonDocument::fromJson(json).object());
        QVERIFY(event);
        QTEST(event->slugOrId(), "slugOrId");
    }

    void readsFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Event>("expected");

        // Text fields are HTML-unescaped: "Punk &amp; Pogo" is read as "Punk & Pogo".
        QTest::newRow("only name and a day")
            << QByteArray(R"({"name": "Punk &amp; Pogo", "start_date": "2025-05-03"})")
            << Event{.title = QStringLiteral("Punk & Pogo"),
                     .date = day("2025-05-03"),
                     .locationName = QString(),
                     .description = QString()};
        // A numeric id becomes the text "42". An unreadable date such as "demnächst" leaves the
        // date empty without failing the read.
        QTest::newRow("numeric id, date that is none")
            << QByteArray(R"({"id": 42, "date": "demnächst"})")
            << Event{.id = QStringLiteral("42"), .locationName = QString(), .description = QString()};
        // A null "title" does not hide "name", which is used instead.
        QTest::newRow("null title beside name")
            << QByteArray(R"({"title": null, "name": "Oi! Abend"})")
            << Event{
                   .title = QStringLiteral("Oi! Abend"), .locationName = QString(), .description = QString()};
        // Numbers in text fields become their text: 52.52 gives "52.52" and 13 gives "13".
        QTest::newRow("numbers as text")
            << QByteArray(R"({"location_lat": 52.52, "location_lng": 13, "start_time": 20})")
            << Event{.startTime = QStringLiteral("20"),
                     .locationName = QString(),
                     .locationLat = QStringLiteral("52.52"),
                     .locationLon = QStringLiteral("13"),
                     .description = QString()};
        // Bands given as a string are ignored rather than failing the read, unlike a band list
        // holding a non-object.
        QTest::newRow("bands as text give none")
            << QByteArray(R"({"bands": "Stahlkappe"})")
            << Event{.locationName = QString(), .description = QString()};
        QTest::newRow("band by its aliases")
            << QByteArray(R"({"bands": [{"band_id": 7, "band_name": "A &amp; B"}]})")
            << Event{.locationName = QString(),
                     .description = QString(),
                     .bands = {EventBand{.id = QStringLiteral("7"), .name = QStringLiteral("A & B")}}};
        // A whole-number price of 12 reads as the double 12.0.
        QTest::newRow("whole-number price") << QByteArray(R"({"price": 12, "currency": "EUR"})")
                                            << Event{.locationName = QString(),
                                                     .description = QString(),
                                                     .price = 12.0,
                                                     .currency = QStringLiteral("EUR")};
        // Alias keys fill fields whose main keys are absent: "venue" gives the location name,
        // "content" the description and "time_start" the start time. With both "image" and
        // "flyer_url" present, the flyer path expected is "flyer_url"'s "/g.jpg".
        QTest::newRow("aliases after absent keys")
            << QByteArray(R"({"venue": "Keller &lt;3", "content": "&quot;laut&quot;", "time_start": "20:00",
                             "time_end": "23:00", "location_street": "Hafenweg 1", "image": "/f.jpg",
                             "flyer_url": "/g.jpg"})")
            << Event{.startTime = QStringLiteral("20:00"),
                     .endTime = QStringLiteral("23:00"),
                     .locationName = QStringLiteral("Keller <3"),
                     .locationRoad = QStringLiteral("Hafenweg 1"),
                     .flyerPath = QStringLiteral("/g.jpg"),
                     .description = QStringLiteral("\"laut\"")};
        // An impossible start day leaves only that date empty. The end date in the same object is
        // still read.
        QTest::newRow("impossible day left empty")
            << QByteArray(R"({"start_date": "2025-02-30", "end_date": "2025-03-01T02:00:00Z"})")
            << Event{.locationName = QString(),
                     .description = QString(),
                     .endDate = day("2025-03-01T02:00:00Z")};
    }

    void readsFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(Event, expected);
        QString error;
        const std::optional<Event> event = readEvent(json, &error);
        QVERIFY2(event, qPrintable(error));
        // The field-by-field checks give a readable failure before the whole-struct comparison
        // below catches any other field.
        QCOMPARE(event->id, expected.id);
        QCOMPARE(event->title, expected.title);
        QCOMPARE(event->locationName, expected.locationName);
        QCOMPARE(event->description, expected.description);
        QCOMPARE(event->bands.size(), expected.bands.size());
        QVERIFY(*event == expected);
    }

    void dayWithoutZoneIsLocalMidnight()
    {
        const std::optional<Event> event = readEvent(R"({"start_date": "2025-05-03"})");
        QVERIFY(event && event->date);
        // A date without a zone is read as local midnight and is marked as not zoned.
        QCOMPARE(event->date->toLocalTime(), QDateTime(QDate(2025, 5, 3), QTime(0, 0), Qt::LocalTime));
        QVERIFY(!event->date->zoned());
    }

    void readFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        // A wrong type fails the whole read. A price given as text "12" is rejected, not
        // converted.
        QTest::newRow("price as text") << QByteArray(R"({"price": "12"})") << QStringLiteral("price");
        QTest::newRow("price true") << QByteArray(R"({"price": true})") << QStringLiteral("price");
        QTest::newRow("band entry a number")
            << QByteArray(R"({"bands": [{"id": 1}, 2]})") << QStringLiteral("bands");
        QTest::newRow("band entry null") << QByteArray(R"({"bands": [null]})") << QStringLiteral("bands");
    }

    void readFails()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QString error;
        QVERIFY(!readEvent(json, &error));
        // The error must name the field in double quotes, e.g. "\"price\"".
        QVERIFY2(error.contains(u'"' + field + u'"'), qPrintable(error));
    }

    void nonFinitePriceFails_data()
    {
        QTest::addColumn<double>("price");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }

    void nonFinitePriceFails()
    {
        QFETCH(double, price);
        QString error;
        // The object is built directly because JSON text cannot hold infinity or NaN.
        QVERIFY(!Event::fromJson(QJsonObject{{QStringLiteral("price"), price}}, &error));
        QVERIFY2(error.contains(u"\"price\""), qPrintable(error));
    }

    void isoText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("iso");
        // Dates without a zone print in local time with milliseconds and no "Z".
        QTest::newRow("day") << QStringLiteral("2025-05-03") << QStringLiteral("2025-05-03T00:00:00.000");
        QTest::newRow("local time") << QStringLiteral("2025-05-03T20:15:30.25")
                                    << QStringLiteral("2025-05-03T20:15:30.250");
        // Zoned dates print in UTC with "Z": 20:00 at +02:00 becomes 18:00Z.
        QTest::newRow("offset") << QStringLiteral("2025-05-03T20:00:00+02:00")
                                << QStringLiteral("2025-05-03T18:00:00.000Z");
        QTest::newRow("zulu") << QStringLiteral("2025-05-03T20:00:00Z")
                              << QStringLiteral("2025-05-03T20:00:00.000Z");
        // Converting to UTC can move the day back: 01:30 at +03:00 on 1 January 2025 gives 22:30Z
        // on 31 December 2024.
        QTest::newRow("offset across midnight")
            << QStringLiteral("2025-01-01T01:30:00+03:00") << QStringLiteral("2024-12-31T22:30:00.000Z");
    }

    void isoText()
    {
        QFETCH(QString, text);
        QFETCH(QString, iso);
        const std::optional<EventDate> date = EventDate::parse(text);
        QVERIFY(date);
        QCOMPARE(date->toIsoText(), iso);
    }

    void unparsableDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("impossible day") << QStringLiteral("2025-02-30");
        QTest::newRow("hour 24") << QStringLiteral("2025-05-03T24:00:00");
        QTest::newRow("words") << QStringLiteral("Samstag");
        QTest::newRow("empty") << QString();
    }

    void unparsableDates()
    {
        QFETCH(QString, text);
        QVERIFY(!EventDate::parse(text));
    }

    void filtersAreEqualByBothDays_data()
    {
        QTest::addColumn<EventsFilter>("a");
        QTest::addColumn<EventsFilter>("b");
        QTest::addColumn<bool>("equal");
        const QString day = QStringLiteral("2030-06-01");
        QTest::newRow("same from") << EventsFilter{day} << EventsFilter{day} << true;
        QTest::newRow("same window") << EventsFilter{day, day} << EventsFilter{day, day} << true;
        QTest::newRow("end only on one") << EventsFilter{day} << EventsFilter{day, day} << false;
        // A filter with no end differs from one whose end is an empty string: `to` counts as
        // present once it is set.
        QTest::newRow("empty end is an end") << EventsFilter{day} << EventsFilter{day, QString()} << false;
        QTest::newRow("other from") << EventsFilter{day} << EventsFilter{QStringLiteral("2030-06-02")}
                                    << false;
    }

    void filtersAreEqualByBothDays()
    {
        QFETCH(EventsFilter, a);
        QFETCH(EventsFilter, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Equal filters must hash equally under the same seed, here 3, or QSet below would keep
        // both.
        if (equal)
            QCOMPARE(qHash(a, 3), qHash(b, 3));
        // The set merges equal filters, so its size shows whether hashing and equality agree.
        QSet<EventsFilter> set{a, b};
        QCOMPARE(set.size(), equal ? 1 : 2);
    }

    void holdersLoadByKeyAgainstTheDouble()
    {
        ProviderContainer container;
        useDouble(container);
        const EventsFilter window{QStringLiteral("2030-06-01"), QStringLiteral("2030-07-31")};
        {
            ProviderLease<EventsHolder> upcoming =
                container.watch(eventsProvider, EventsFilter{QStringLiteral("2030-01-01")});
            ProviderLease<EventsHolder> summer = container.watch(eventsProvider, window);
            // A second lease on the same key shares the first one's holder. The server therefore
            // sees two /api/events requests for three leases.
            ProviderLease<EventsHolder> summerAgain = container.watch(eventsProvider, window);
            ProviderLease<EventDetailHolder> park =
                container.watch(eventDetailProvider, QStringLiteral("punk-im-park-2030"));
            // All three loads start at once, so the test waits until every one has finished.
            QTRY_VERIFY(!upcoming->loading() && !summer->loading() && !park->loading());

            QCOMPARE(summer->value()->size(), 2);
            QCOMPARE(summer->value()->first().title, QStringLiteral("Stahlkappe + Rotz & Wasser"));
            QCOMPARE(summer->value()->first().price, 12.5);
            QCOMPARE(summerAgain->value()->size(), 2);
            QCOMPARE(park->value()->id, QStringLiteral("102"));
            // The detail's end date has no zone, so it prints without "Z".
            QCOMPARE(park->value()->endDate->toIsoText(), QStringLiteral("2030-07-06T00:00:00.000"));

            const QJsonArray sent = m_server.requests(QStringLiteral("/api/events"));
            QCOMPARE(sent.size(), 2);
            QStringList queries;
            for (const QJsonValue &request : sent)
                queries.append(request[u"rawQuery"].toString());
            // The order of the requests is not fixed, so the queries are sorted before comparing.
            queries.sort();
            QCOMPARE(queries, (QStringList{QStringLiteral("from=2030-01-01"),
                                           QStringLiteral("from=2030-06-01&to=2030-07-31")}));

            // Invalidating reloads the detail from the server, so its path is requested twice in
            // all.
            park->invalidate();
            QTRY_VERIFY(!park->loading());
            QCOMPARE(m_server.requests(QStringLiteral("/api/events/punk-im-park-2030")).size(), 2);
        }
        // Once the leases are dropped, neither key is kept alive in the container.
        QVERIFY(!container.isAlive(eventsProvider, window));
        QVERIFY(!container.isAlive(eventDetailProvider, QStringLiteral("punk-im-park-2030")));
    }

    void holdersPassAFailedRead_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("error");
        // An entry that cannot be read fails the whole list, and its read error reaches the
        // holder's error behind a prefix.
        QTest::newRow("price as text")
            << QStringLiteral(R"([{"price": "frei"}])")
            << QStringLiteral("Unexpected response format: \"price\" is not a finite number");
        // Beyond any double: the answer is no valid JSON to Qt, so the whole list fails.
        QTest::newRow("price 1e400") << QStringLiteral(R"([{"id": 1, "price": 1e400}])")
                                     << QStringLiteral("Ungültige Antwort des Servers");
    }

    void holdersPassAFailedRead()
    {
        QFETCH(QString, raw);
        QFETCH(QString, error);
        // The server answers the next /api/events request with this raw text.
        m_server.setNextAnswer({.path = QStringLiteral("/api/events"), .raw = raw});
        ProviderContainer container;
        useDouble(container);
        ProviderLease<EventsHolder> lease =
            container.watch(eventsProvider, EventsFilter{QStringLiteral("2030-01-01")});
        QTRY_VERIFY(!lease->loading());
        // A failed load sets an error and leaves no value.
        QCOMPARE(lease->error(), std::optional<QString>(error));
        QVERIFY(!lease->value());
    }

private:
    void useDouble(ProviderContainer &container)
    {
        // The lambda captures `this` and borrows m_appServer, which lives as long as the test
        // object and so outlives every container made in a test.
        container.overrideWith(apiClientProvider, [this](ProviderContainer &) {
            return std::make_unique<ApiClient>(*m_appServer);
        });
    }

    // Members are destroyed in reverse order: m_appServer goes before the network manager it holds
    // and before the server it points at.
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
};

QTEST_GUILESS_MAIN(TestEvent)
#include "tst_event.moc"
