/*
 * Exercises the EventCard QML delegate by rendering a column of cards from a list of events in a
 * QQuickView, with a local test server standing in for the backend and in-memory preferences for
 * the session. initTestCase starts the server once, fixes the time zone and wires the AppServer
 * and RSVP handling to it. init then resets the server and preferences before every case, and
 * cleanup fails the case on any QML warning or server contract failure left behind. show() builds
 * a fresh view for each call, cards() returns its delegates ordered top to bottom, and countOf()
 * reads one card's attendee label. The cases cover the card's texts, the attending corner, flyer
 * address resolution, the count request and its display, retry after a failed count, reuse of a
 * delivered count, and removal of an undecodable flyer from the image cache.
 */
#include "api/app_server.h"
#include "app/app_context.h"
#include "app_rsvp.h"
#include "memory_preferences.h"
#include "models/event.h"
#include "platform/session_keys.h"
#include "providers/app_providers.h"
#include "providers/event_rsvp_counts.h"
#include "providers/rsvp_notifier.h"
#include "qml_test_setup.h"
#include "services/media/network_image_cache.h"
#include "test_server.h"
#include "widgets/event_card.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <ctime>
#include <memory>

namespace {

// One card per event, top to bottom.
const QByteArray cardsView = R"(
import QtQuick
import Lumtra

Column {
    id: root

    required property var events

    width: 360

    Repeater {
        model: root.events

        delegate: EventCard {
            required property var modelData

            objectName: "card"
            width: 360
            event: modelData
        }
    }
}
)";

// Parses the JSON text into an object and then an Event; if Event::fromJson rejects it, the row
// gets a default Event, so a bad literal surfaces as a failed comparison rather than a crash here.
Event eventFrom(const QByteArray &json)
{
    std::optional<Event> event = Event::fromJson(QJsonDocument::fromJson(json).object());
    return event.value_or(Event{});
}

// Depth-first search: a child's whole subtree is searched before its later siblings, and the first
// match wins. Callers dereference the result directly, so a name missing from the card ends the
// case with a null dereference.
QQuickItem *childNamed(QQuickItem *parent, const QString &objectName)
{
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = childNamed(child, objectName))
            return found;
    }
    return nullptr;
}

// Takes an id that is already percent-encoded; nothing is encoded here, so callers with slashes or
// spaces in the id must encode first, as countRequest does.
QString rsvpPath(const QString &encodedId)
{
    return QStringLiteral("/api/event-rsvp/") + encodedId;
}

} // namespace

// Lets QTest data columns and QFETCH carry std::optional<QString>, which the texts and
// resolveImageUrl tables use to tell "no value" from "empty text".
Q_DECLARE_METATYPE(std::optional<QString>)

// The event tile: its texts, the attended corner, the flyer address and the attendee count the
// double delivers.
class TestEventCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void texts_data();
    void texts();
    void attendingMarksEveryCardOfTheEvent();
    void resolveImageUrl_data();
    void resolveImageUrl();
    void countRequest_data();
    void countRequest();
    void countShown_data();
    void countShown();
    void failedCountIsAskedAgain();
    void deliveredCountIsAskedOnce();
    void failedFlyerLeavesTheImageCache();

private:
    void show(const QList<Event> &events);
    QList<QQuickItem *> cards();
    QString countOf(int card);

    // Started once in initTestCase and shared by every case; init clears its recorded requests and
    // queued answers.
    TestServer m_server;
    MemoryPreferences m_preferences;
    // Built once against the server's base URL, so every request the cards make reaches the
    // double.
    std::unique_ptr<AppServer> m_appServer;
    // Replaced on each show() and dropped in cleanup, so each case, and each show within a case,
    // starts with a fresh QML engine.
    std::unique_ptr<QQuickView> m_view;
    // Collects the QML engine's warnings for the current view; cleanup requires it to be empty, so
    // a case that expects a warning must clear it.
    std::unique_ptr<QmlWarnings> m_warnings;
};

void TestEventCard::initTestCase()
{
    // The time zone is set and tzset() called before anything formats a date, so the local day of
    // a zoned start is the same on every machine.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    m_appServer = std::make_unique<AppServer>(AppContext::network(), &m_preferences, m_server.baseUrl());
    // Hooks the RSVP handling into the app server before any card is shown, so the cards' count
    // requests and the attending state go through it.
    installAppRsvp(*m_appServer, &m_preferences);
}

void TestEventCard::init()
{
    m_server.reset();
    m_preferences.clear();
}

void TestEventCard::cleanup()
{
    // Warnings are checked before the view is destroyed, so anything emitted during the case fails
    // it; a case that never called show() has no collector and is skipped here.
    if (m_warnings)
        QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
    m_view.reset();
    m_warnings.reset();
    // Contract failures are the double's record of requests that broke its expected shape; any
    // entry fails the case with the JSON printed.
    const QJsonArray failures = m_server.contractFailures();
    QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
}

void TestEventCard::show(const QList<Event> &events)
{
    // Each Event is wrapped in a QVariant so the QML side receives a plain list for the Repeater's
    // model.
    QVariantList values;
    for (const Event &event : events)
        values.append(QVariant::fromValue(event));
    // Replacing the previous view destroys its cards; deliveredCountIsAskedOnce relies on this to
    // see that new cards reuse a count instead of asking again.
    m_view = std::make_unique<QQuickView>();
    m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
    // The root Column is 360 wide and the window 800 high, enough room for the few cards any case
    // shows.
    QVERIFY(showQml(*m_view, cardsView, {{QStringLiteral("events"), values}}, {360, 800}));
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

QList<QQuickItem *> TestEventCard::cards()
{
    QList<QQuickItem *> found;
    // Only direct children of the root are looked at, which is where the Repeater places its
    // delegates; the Repeater item itself has no object name and is skipped.
    for (QQuickItem *child : m_view->rootObject()->childItems()) {
        if (child->objectName() == QLatin1StringView("card"))
            found.append(child);
    }
    // Sorting by y makes index 0 the topmost card, which matches the order of the events passed to
    // show().
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    return found;
}

QString TestEventCard::countOf(int card)
{
    // Reads the label's text property, so the value compared is what the card displays, e.g. "0"
    // before any answer arrives.
    return childNamed(cards().at(card), QStringLiteral("attendeeCount"))->property("text").toString();
}

void TestEventCard::texts_data()
{
    // Each row gives the event, the expected date text (empty means the date label is hidden), the
    // optional location line and the number of visible band chips.
    QTest::addColumn<Event>("event");
    QTest::addColumn<QString>("date");
    // None: no location line.
    QTest::addColumn<std::optional<QString>>("location");
    QTest::addColumn<int>("chips");

    // Only a city: the line starts with the separator and the city, with no venue before it.
    QTest::newRow("city without a venue")
        << eventFrom(R"({"id": 1, "title": "Pogo", "start_date": "2025-05-03", "location_city": "Berlin"})")
        << QStringLiteral("Sa., 3. Mai 2025") << std::optional<QString>(QStringLiteral(" · Berlin")) << 0;
    QTest::newRow("venue, city and bands")
        << eventFrom(R"({"id": 2, "title": "Pogo", "start_date": "2025-03-01", "location_name": "Bunker",
                         "location_city": "Berlin", "bands": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}]})")
        << QStringLiteral("Sa., 1. März 2025") << std::optional<QString>(QStringLiteral("Bunker · Berlin"))
        << 2;
    // 23:30 UTC in the summer is 01:30 the next day in the Berlin zone set in initTestCase, so the
    // card shows the following Sunday. An engaged but empty optional means the location line is
    // visible with empty text.
    QTest::newRow("a zoned start late at night counts the local day")
        << eventFrom(R"({"id": 3, "title": "Pogo", "start_date": "2025-05-03T23:30:00Z"})")
        << QStringLiteral("So., 4. Mai 2025") << std::optional<QString>(QString()) << 0;
    // Built directly rather than from JSON, so it has no date at all: the date label is hidden and
    // empty, and the location line is hidden.
    QTest::newRow("reduced event without a venue or date")
        << Event{.id = QStringLiteral("4"), .title = QStringLiteral("Pogo")} << QString()
        << std::optional<QString>() << 0;
}

void TestEventCard::texts()
{
    QFETCH(Event, event);
    QFETCH(QString, date);
    QFETCH(std::optional<QString>, location);
    QFETCH(int, chips);
    show({event});
    QQuickItem *card = cards().first();
    QCOMPARE(childNamed(card, QStringLiteral("eventTitle"))->property("text").toString(),
             QStringLiteral("Pogo"));
    QQuickItem *dateLabel = childNamed(card, QStringLiteral("eventDate"));
    // The date label is expected to be visible exactly when the row gives a non-empty date.
    QCOMPARE(dateLabel->isVisible(), !date.isEmpty());
    QCOMPARE(dateLabel->property("text").toString(), date);
    QQuickItem *line = childNamed(card, QStringLiteral("eventLocation"));
    QCOMPARE(line->isVisible(), location.has_value());
    if (location)
        QCOMPARE(childNamed(card, QStringLiteral("eventLocationText"))->property("text").toString(),
                 *location);
    // Walks every descendant of the card with an explicit stack; each visible item named
    // eventBandChip adds one, since a true bool converts to 1.
    int shownChips = 0;
    QList<QQuickItem *> pending{card};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        shownChips += item->objectName() == QLatin1StringView("eventBandChip") && item->isVisible();
        pending += item->childItems();
    }
    QCOMPARE(shownChips, chips);
}

// The same event is shown first and third, so one RSVP change has to mark both of its cards and
// leave the other unmarked.
void TestEventCard::attendingMarksEveryCardOfTheEvent()
{
    // The notifier comes from the app-wide providers, the same instance the cards observe.
    RsvpNotifier &rsvp = *AppContext::providers().read(rsvpProvider).value();
    const Event first{.id = QStringLiteral("501"), .title = QStringLiteral("Eins")};
    const Event second{.id = QStringLiteral("502"), .title = QStringLiteral("Zwei")};
    show({first, second, first});
    const auto marked = [this] {
        QList<bool> shown;
        for (QQuickItem *card : cards())
            shown.append(childNamed(card, QStringLiteral("attendingCorner"))->isVisible());
        return shown;
    };
    QCOMPARE(marked(), (QList<bool>{false, false, false}));
    rsvp.setRsvp(QStringLiteral("501"), true);
    // Checked with QCOMPARE, not QTRY, so the corners must update as soon as setRsvp returns.
    QCOMPARE(marked(), (QList<bool>{true, false, true}));
    rsvp.setRsvp(QStringLiteral("501"), false);
    QCOMPARE(marked(), (QList<bool>{false, false, false}));
}

void TestEventCard::resolveImageUrl_data()
{
    // Each row gives the stored path (none for no value) and the expected address, or an empty
    // text when nothing can be resolved.
    QTest::addColumn<std::optional<QString>>("path");
    QTest::addColumn<QString>("address");
    const auto path = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    // A relative path is joined to the base with a slash, and the non-ASCII letter and the blank
    // are percent-encoded as UTF-8: ä becomes %C3%A4 and the space becomes %20.
    QTest::newRow("relative, non-ASCII and blank")
        << path("uploads/ä b.jpg") << QStringLiteral("https://site.example/uploads/%C3%A4%20b.jpg");
    // Surrounding blanks are trimmed, and a path that begins with a slash is joined without
    // doubling it.
    QTest::newRow("rooted") << path(" /images/x.png ") << QStringLiteral("https://site.example/images/x.png");
    QTest::newRow("scheme-relative") << path("//x/y") << QStringLiteral("https://x/y");
    QTest::newRow("capital scheme stays") << path("HTTPS://X/Y") << QStringLiteral("HTTPS://X/Y");
    // An existing percent sign is encoded again, so %20 turns into %2520; the input is never taken
    // as already encoded.
    QTest::newRow("a percent is encoded again")
        << path("%20") << QStringLiteral("https://site.example/%2520");
    QTest::newRow("reserved characters stay") << path("https://x/a?b=c&d=e#f;g,h:i@j+k$l!m*n'o(p)")
                                              << QStringLiteral("https://x/a?b=c&d=e#f;g,h:i@j+k$l!m*n'o(p)");
    QTest::newRow("brackets and braces are encoded")
        << path("https://x/[a]{b}|\"<>^`\\")
        << QStringLiteral("https://x/%5Ba%5D%7Bb%7D%7C%22%3C%3E%5E%60%5C");
    // A path of only blanks resolves to an empty text, the same as no path.
    QTest::newRow("blank") << path("  ") << QString();
    QTest::newRow("none") << std::optional<QString>() << QString();
}

void TestEventCard::resolveImageUrl()
{
    QFETCH(std::optional<QString>, path);
    QFETCH(QString, address);
    QCOMPARE(EventCardContent::resolveImageUrl(path, QStringLiteral("https://site.example")), address);
}

void TestEventCard::countRequest_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("rawQuery");
    // The stored user id is trimmed before it goes into the query, so "  user-1 " is sent as
    // user_id=user-1.
    QTest::newRow("signed in") << QStringLiteral("test-token-alice") << QStringLiteral("  user-1 ")
                               << QStringLiteral("user_id=user-1");
    QTest::newRow("nothing stored") << QString() << QString() << QString();
    // With a token but only a blank user id, the request carries the authorization header and no
    // query at all.
    QTest::newRow("blank user id") << QStringLiteral("test-token-alice") << QStringLiteral("   ")
                                   << QString();
}

void TestEventCard::countRequest()
{
    QFETCH(QString, token);
    QFETCH(QString, userId);
    QFETCH(QString, rawQuery);
    if (!token.isEmpty())
        m_preferences.setString(QString::fromLatin1(SessionKeys::token), token);
    if (!userId.isEmpty())
        m_preferences.setString(QString::fromLatin1(SessionKeys::userId), userId);
    // A fresh id per row: delivered counts are kept for the whole run.
    const QString id = QStringLiteral("a/b ") + QString::fromLatin1(QTest::currentDataTag());
    show({Event{.id = id, .title = QStringLiteral("Pogo")}});
    // QUrl::toPercentEncoding encodes both the slash and the space, so the whole id travels as one
    // path segment.
    const QString path = rsvpPath(QString::fromLatin1(QUrl::toPercentEncoding(id)));
    // The card asks for its count on its own some time after it appears, so the wait retries until
    // exactly one request has arrived.
    QTRY_COMPARE(m_server.requests(path).size(), 1);
    const QJsonObject sent = m_server.requests(path).first().toObject();
    QCOMPARE(sent[u"rawQuery"].toString(), rawQuery);
    const QJsonObject headers = sent[u"headers"].toObject();
    // The authorization header is expected only when a token is stored, and then as "Bearer "
    // followed by the token.
    QCOMPARE(headers.contains(u"authorization"), !token.isEmpty());
    if (!token.isEmpty())
        QCOMPARE(headers[u"authorization"].toString(), QStringLiteral("Bearer ") + token);
}

void TestEventCard::countShown_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown");
    // The number is taken from count, then attendee_count, then attendees_count, per these rows; a
    // null count is skipped in favour of the next key.
    QTest::newRow("count") << QStringLiteral(R"({"count": 3})") << QStringLiteral("3");
    QTest::newRow("attendee_count cut")
        << QStringLiteral(R"({"attendee_count": 7.9})") << QStringLiteral("7");
    QTest::newRow("null count, then attendees_count")
        << QStringLiteral(R"({"count": null, "attendees_count": 4})") << QStringLiteral("4");
    QTest::newRow("no count") << QStringLiteral(R"({"rsvped": false})") << QStringLiteral("0");
    // A count given as text is not read as a number, and the card shows 0, as it does when no
    // count key is present.
    QTest::newRow("count as text") << QStringLiteral(R"({"count": "5"})") << QStringLiteral("0");
}

void TestEventCard::countShown()
{
    QFETCH(QString, body);
    QFETCH(QString, shown);
    // Static, so every row gets a new id such as shown-1 or shown-2; a count already delivered for
    // an id would not be requested again.
    static int shownCards = 0;
    const QString id = QStringLiteral("shown-%1").arg(++shownCards);
    // Held to see the card before it.
    m_server.setNextAnswer({.path = rsvpPath(id), .raw = body, .held = true});
    show({Event{.id = id, .title = QStringLiteral("Pogo")}});
    // While the answer is held, the card already shows 0.
    QCOMPARE(countOf(0), QStringLiteral("0"));
    QTRY_COMPARE(m_server.requests(rsvpPath(id)).size(), 1);
    // releaseHeld returns how many held answers it let go; exactly one is expected, the card's
    // request.
    QCOMPARE(m_server.releaseHeld(), 1);
    QTRY_COMPARE(countOf(0), shown);
}

void TestEventCard::failedCountIsAskedAgain()
{
    // The double counts two attendees of event 103: Alice and Bernd.
    const QString id = QStringLiteral("103");
    // The 500 answer carries a count of 9, which must not be taken; only the double's own count
    // afterwards may appear.
    m_server.setNextAnswer({.path = rsvpPath(id), .status = 500, .raw = QStringLiteral(R"({"count": 9})")});
    EventRsvpCounts &counts = *AppContext::providers().read(rsvpCountsProvider).value();
    // Asked through the provider directly, the failed request yields 0, and that failure is not
    // kept as the count.
    QCOMPARE(QCoro::waitFor(counts.count(id)), 0);

    show({Event{.id = id, .title = QStringLiteral("Pogo")}});
    QTRY_COMPARE(countOf(0), QStringLiteral("2"));
    // Two requests in total: the failed one and the card's new one, which delivers 2.
    QCOMPARE(m_server.requests(rsvpPath(id)).size(), 2);
}

void TestEventCard::deliveredCountIsAskedOnce()
{
    const QString id = QStringLiteral("101");
    // The first view fetches the count once, and the count is kept after that view is destroyed.
    show({Event{.id = id, .title = QStringLiteral("Pogo")}});
    QTRY_COMPARE(countOf(0), QStringLiteral("1"));
    show(
        {Event{.id = id, .title = QStringLiteral("Pogo")}, Event{.id = id, .title = QStringLiteral("Pogo")}});
    // QCOMPARE without waiting: both new cards must show the kept count at once, and the request
    // total stays at one.
    QCOMPARE(countOf(0), QStringLiteral("1"));
    QCOMPARE(countOf(1), QStringLiteral("1"));
    QCOMPARE(m_server.requests(rsvpPath(id)).size(), 1);
}

// QTEST_MAIN creates a GUI application, which the QQuickView needs; the method defined after the
// moc include is still an ordinary member definition.
QTEST_MAIN(TestEventCard)
#include "tst_event_card.moc"

void TestEventCard::failedFlyerLeavesTheImageCache()
{
    // A picture the server lets the cache keep but that no decoder reads.
    const QString path = QStringLiteral("/site/images/broken-flyer.png");
    // The answer is labelled image/png and may be cached for 600 seconds, so the network cache
    // stores a body that no image decoder can read.
    m_server.setNextAnswer(
        {.path = path,
         .raw = QStringLiteral("kein Bild"),
         .headers = {{"content-type", "image/png"}, {"cache-control", "public, max-age=600"}}});
    // An absolute address on the double, so the card fetches the flyer from there rather than
    // joining it to a site base.
    const QUrl address(m_server.baseUrl() + path);
    show({Event{
        .id = QStringLiteral("flyer-1"), .title = QStringLiteral("Pogo"), .flyerPath = address.toString()}});
    QQuickItem *card = cards().first();
    // Qt reports the undecodable picture itself; that warning is expected here.
    QTRY_VERIFY(!m_warnings->warnings.isEmpty());
    // The expected decode warning is cleared here so cleanup does not fail on it.
    m_warnings->warnings.clear();
    // The card drops its flyer source after the failure and shows the placeholder instead.
    QTRY_COMPARE(childNamed(card, QStringLiteral("flyer"))->property("source").toUrl(), QUrl());
    QVERIFY(childNamed(card, QStringLiteral("flyerPlaceholder"))->isVisible());
    // One fetch only: the failure does not trigger a second download.
    QCOMPARE(m_server.requests(path).size(), 1);
    // The image cache is the engine's network access manager factory; the cast checks that the
    // view really uses it before its folder is read.
    const auto *images = dynamic_cast<NetworkImageCache *>(m_view->engine()->networkAccessManagerFactory());
    QVERIFY(images);
    // Read afresh each time: a disk cache answers again with the last entry it read, even once
    // its file is gone.
    const auto kept = [folder = images->folder(), address] {
        QNetworkDiskCache disk;
        disk.setCacheDirectory(folder);
        return disk.metaData(address).isValid();
    };
    // Removed on a worker thread, which a busy machine starts late.
    QTRY_VERIFY_WITH_TIMEOUT(!kept(), 15000);
}
