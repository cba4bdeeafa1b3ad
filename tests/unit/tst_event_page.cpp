/*
 * Tests the event detail screen state against a test server fixture. One group checks pure helpers
 * (whether an event is past, price text, station and flyer addresses, the German date and the
 * share text). The other opens the page for a slug and checks its request chain of status,
 * attendees, ticket offers and ride chat, plus the join or leave posts and how their answers reach
 * app-wide counts and the attended set. initTestCase starts the fixture, init signs in, and
 * cleanup fails the case on any problem the fixture reports. open waits for the event,
 * openAndSettle waits for the whole chain, and pagePaths reduces the server log to the page's own
 * requests.
 */
#include "chat_rest_fixture.h"
#include "event_page_fixture.h"
#include "navigation/route_page.h"
#include "screens/events/event_detail_screen.h"
#include "screens/events/event_page_values.h"
#include "screens/events/event_share_text.h"

#include "providers/app_providers.h"
#include "providers/event_rsvp_counts.h"
#include "providers/home_event_counts.h"
#include "providers/provider_container.h"
#include "providers/rsvp_notifier.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString rsvpPath = QStringLiteral("/api/event-rsvp");
const QString offersPath = QStringLiteral("/api/event-ticket-offers/");
const QString stahlkappe = QStringLiteral("stahlkappe-rotz-und-wasser-2030-06-14");
const QString stahlkappeTitle = QStringLiteral("Stahlkappe + Rotz & Wasser");
const QString punkImPark = QStringLiteral("punk-im-park-2030");

// An empty text means no date, so data rows can leave a start or end out with "".
std::optional<EventDate> day(const char *text)
{
    if (!*text)
        return std::nullopt;
    return EventDate::parse(QString::fromLatin1(text));
}

// The paths of the page's own requests, in the order sent.
QStringList pagePaths(const QJsonArray &requests)
{
    QStringList paths;
    for (const QJsonValue &request : requests) {
        const QString path = request[u"path"].toString();
        // Keeps the bare RSVP path (the posts), its sub-paths and the offers paths; other requests
        // the fixture logs are left out. The method prefix tells a GET from a POST.
        if (path.startsWith(rsvpPath + QLatin1Char('/')) || path == rsvpPath || path.startsWith(offersPath))
            paths.append(request[u"method"].toString() + QLatin1Char(' ') + path);
    }
    return paths;
}

} // namespace

// The event page's state against the test double: what it derives from the event, what it loads
// once per event and in which order, and the join or leave with its answers.
class TestEventPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
    }

    void init() { m_fx.signIn(); }

    void cleanup()
    {
        const QString problems = m_fx.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void derivedValues_data();
    void derivedValues();
    void flyerAddress_data();
    void flyerAddress();
    void germanDate();
    void shareText_data();
    void shareText();
    void openingLoadsOnceInOrder();
    void statusOtherThan200StopsTheChain();
    void withoutTokenNothingIsSent();
    void rideChatAnswers_data();
    void rideChatAnswers();
    void attendeesOfTheWrongKindKeepTheList();
    void leaveSendsAtOnceWithoutPlan();
    void joinSendsTheDefaultPlan();
    void joinUpdatesTheAppWideSet();
    void leavingUpdatesTheCountsElsewhere();
    void closedBeforeTheAnswerTheCountsStillFollow();
    void rsvpFailures_data();
    void rsvpFailures();
    void gateSendsToProviderSignIn_data();
    void gateSendsToProviderSignIn();
    void backPopsElseGoesToEvents();
    void chatButtonLocations();

private:
    // The clock defaults to an empty function; every other dependency comes from the fixture. The
    // event loads asynchronously, so the wait retries until the page has it.
    void open(const QString &slug, std::function<QDateTime()> clock = {})
    {
        EventDetailScreenState::Dependencies deps = m_fx.dependencies();
        deps.clock = std::move(clock);
        m_fx.open(slug, std::move(deps));
        QTRY_VERIFY(m_fx.page->hasEvent());
    }
    void openAndSettle(const QString &slug)
    {
        open(slug);
        // Four page requests settle the opening: status, attendees, offers and ride chat. The
        // ride-chat wait and the final processEvents let the last answer be handled before the
        // case goes on.
        QTRY_COMPARE(pagePaths(m_fx.server.requests()).size(), 4);
        QTRY_VERIFY(
            !m_fx.server.requests(rsvpPath + QStringLiteral("/%1/ride-chat").arg(idOf(slug))).isEmpty());
        QCoreApplication::processEvents();
    }
    void signInToProvider()
    {
        // Blocks until the provider sign-in finishes, so later taps see the provider account.
        QCoro::waitFor(m_fx.shell->providerSignIn.signIn(ProviderSignIn::Provider::Google));
    }
    static QString idOf(const QString &slug)
    {
        // Every slug except stahlkappe maps to id 102.
        return slug == stahlkappe ? QStringLiteral("101") : QStringLiteral("102");
    }
    QJsonObject postedBody() const
    {
        const QJsonArray posts = const_cast<TestServer &>(m_fx.server).requests(rsvpPath);
        return posts.isEmpty() ? QJsonObject() : posts.last()[u"body"].toObject();
    }
    QString postedRawBody()
    {
        const QJsonArray posts = m_fx.server.requests(rsvpPath);
        // The last request on the bare RSVP path is the newest post; its raw body is compared so
        // that key order and formatting count too.
        return posts.isEmpty() ? QString() : posts.last()[u"rawBody"].toString();
    }

    EventPageFixture m_fx;
};

void TestEventPage::derivedValues_data()
{
    // Each row gives the start, the end, an optional price and currency, whether the event counts
    // as past on the fixed day used below, and the expected price row.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("currency");
    QTest::addColumn<bool>("past");
    QTest::addColumn<QString>("priceRow");

    const QVariant none;
    // Ended the day before: past. A price of 12.5 with no currency gives "12,50 EUR", with a
    // decimal comma and two places.
    QTest::newRow("ended yesterday") << "2030-06-01"
                                     << "2030-06-09" << QVariant(12.5) << none << true << "12,50 EUR";
    // Ending on the day itself is not past, and a given currency replaces EUR.
    QTest::newRow("ends today") << "2030-06-01"
                                << "2030-06-10" << QVariant(3.0) << QVariant("CHF") << false << "3,00 CHF";
    // A price of 0 gives no price row, as do a negative price and no price.
    QTest::newRow("starts today, no end") << "2030-06-10T23:30:00"
                                          << "" << QVariant(0.0) << none << false << "";
    QTest::newRow("started yesterday, no end") << "2030-06-09"
                                               << "" << none << none << true << "";
    QTest::newRow("no dates") << ""
                              << "" << QVariant(-4.0) << none << false << "";
    // No grouping: 1234.5 is shown as 1234,50, not with a thousands separator.
    QTest::newRow("no group separator")
        << "2030-06-20"
        << "" << QVariant(1234.5) << QVariant("EUR") << false << "1234,50 EUR";
}

void TestEventPage::derivedValues()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QVariant, price);
    QFETCH(QVariant, currency);
    QFETCH(bool, past);
    QFETCH(QString, priceRow);

    Event event;
    event.date = day(start.toLatin1().constData());
    event.endDate = day(end.toLatin1().constData());
    if (price.isValid())
        event.price = price.toDouble();
    if (currency.isValid())
        event.currency = currency.toString();
    QCOMPARE(EventPageValues::isPast(event, QDate(2030, 6, 10)), past);
    QCOMPARE(EventPageValues::priceText(event).value_or(QString()), priceRow);
    // stationUrl joins the base and the path as they are, so a trailing and a leading slash give a
    // double slash; no path gives no address.
    QCOMPARE(
        EventPageValues::stationUrl(QStringLiteral("https://station.example/"), QStringLiteral("/f.png")),
        QStringLiteral("https://station.example//f.png"));
    QCOMPARE(EventPageValues::stationUrl(QStringLiteral("https://station.example"), std::nullopt),
             std::nullopt);
}

void TestEventPage::flyerAddress_data()
{
    QTest::addColumn<QVariant>("flyerPath");
    QTest::addColumn<QVariant>("flyerUrl");

    const QString site = QStringLiteral("https://station.example");
    // A path is appended to the site text unchanged, so one without a slash is glued straight on
    // and an empty one gives the site alone.
    QTest::newRow("path") << QVariant("/images/f.png") << QVariant(site + "/images/f.png");
    QTest::newRow("path without slash") << QVariant("f.png") << QVariant(site + "f.png");
    QTest::newRow("empty path") << QVariant("") << QVariant(site);
    // Absolute http and https addresses pass through untouched; no path gives no address.
    QTest::newRow("https address") << QVariant("https://cdn.example/f.png")
                                   << QVariant("https://cdn.example/f.png");
    QTest::newRow("http address") << QVariant("http://cdn.example/f.png")
                                  << QVariant("http://cdn.example/f.png");
    QTest::newRow("none") << QVariant() << QVariant();
}

// The one address the flyer, the header picture and the "flyerUrl" sent all take.
void TestEventPage::flyerAddress()
{
    QFETCH(QVariant, flyerPath);
    QFETCH(QVariant, flyerUrl);

    const std::optional<QString> path =
        flyerPath.isValid() ? std::optional<QString>(flyerPath.toString()) : std::nullopt;
    const std::optional<QString> url =
        flyerUrl.isValid() ? std::optional<QString>(flyerUrl.toString()) : std::nullopt;
    QCOMPARE(EventPageValues::flyerUrl(QStringLiteral("https://station.example"), path), url);
}

void TestEventPage::germanDate()
{
    Event event;
    // No date gives no text; a date gives the weekday, day, month name and year in German long
    // form.
    QCOMPARE(EventPageValues::dateText(event), std::nullopt);
    event.date = EventDate::parse(u"2025-05-03");
    QCOMPARE(EventPageValues::dateText(event), QStringLiteral("Samstag, 3. Mai 2025"));
}

void TestEventPage::shareText_data()
{
    QTest::addColumn<Event>("event");
    QTest::addColumn<QString>("text");

    // Every line filled in: a start and end on different days give a "bis" range, both times give
    // a dash range, and the empty road is left out of the place line.
    Event full;
    full.title = QStringLiteral("Oi!");
    full.date = EventDate::parse(u"2025-05-03T20:00:00");
    full.endDate = EventDate::parse(u"2025-05-04T02:00:00");
    full.startTime = QStringLiteral("20:00");
    full.endTime = QStringLiteral("02:00");
    full.price = 12.5;
    full.locationName = QStringLiteral("Bunker");
    full.locationRoad = QStringLiteral("");
    full.locationCity = QStringLiteral("Leipzig");
    // With both coordinates set, the map line carries "lat,lon" after the given maps base.
    full.locationLat = QStringLiteral("51.34");
    full.locationLon = QStringLiteral("12.38");
    full.bands = {EventBand{.id = QStringLiteral("1"), .name = QStringLiteral("Rotz")},
                  EventBand{.id = QStringLiteral("2"), .name = QStringLiteral("Kappe")}};
    full.ticketUrl = QStringLiteral("https://tickets.example/oi");
    QTest::newRow("every line") << full
                                << "Oi!\nDatum: Samstag, 3. Mai 2025 bis Sonntag, 4. Mai 2025\n"
                                   "Uhrzeit: 20:00 – 02:00 Uhr\nEintritt: 12,50 EUR\nOrt: Bunker, Leipzig\n"
                                   "Karte: https://maps.example/?q=51.34,12.38\nBands: Rotz, Kappe\n"
                                   "Tickets: https://tickets.example/oi";

    Event sameDay;
    sameDay.title = QStringLiteral("Matinee");
    sameDay.date = EventDate::parse(u"2025-05-03T11:00:00");
    sameDay.endDate = EventDate::parse(u"2025-05-03T15:00:00");
    sameDay.endTime = QStringLiteral("15:00");
    // Only the end time gives an "Ende:" line, a price of 0 reads "kostenlos", and a start and end
    // on the same day give a single date.
    sameDay.price = 0;
    sameDay.locationName = QString();
    // Only a latitude, so no map line is written.
    sameDay.locationLat = QStringLiteral("51.34");
    sameDay.ticketUrl = QString();
    QTest::newRow("same day, free, end only")
        << sameDay << "Matinee\nDatum: Samstag, 3. Mai 2025\nEnde: 15:00 Uhr\nEintritt: kostenlos";

    // No start date, so no date line even though an end date is set; only a start time gives a
    // "Beginn:" line, and no price gives no admission line.
    Event bare;
    bare.title = QStringLiteral("Ohne alles");
    bare.startTime = QStringLiteral("19:00");
    bare.endDate = EventDate::parse(u"2025-05-04");
    QTest::newRow("no start, no price") << bare << "Ohne alles\nBeginn: 19:00 Uhr";
}

void TestEventPage::shareText()
{
    QFETCH(Event, event);
    QFETCH(QString, text);
    QCOMPARE(EventShareText::flyerShareText(event, QStringLiteral("https://maps.example")), text);
}

void TestEventPage::openingLoadsOnceInOrder()
{
    openAndSettle(stahlkappe);
    const QJsonArray status = m_fx.server.requests(rsvpPath + QStringLiteral("/101"));
    QCOMPARE(status.size(), 1);
    // The status request carries the flyer's full address as a query value and the signed-in
    // user's bearer token.
    QCOMPARE(status.first()[u"query"][u"flyerUrl"].toString(),
             m_fx.siteUrl() + QStringLiteral("/images/flyer-101.png"));
    QCOMPARE(status.first()[u"headers"][u"authorization"].toString(),
             QStringLiteral("Bearer ") + ChatRestFixture::aliceToken);
    QCOMPARE(pagePaths(m_fx.server.requests()),
             (QStringList{"GET /api/event-rsvp/101", "GET /api/event-rsvp/101/attendees",
                          "GET /api/event-ticket-offers/101", "GET /api/event-rsvp/101/ride-chat"}));

    // The fixture's answers make the page attending with one participant, both chat ids set and
    // three ticket offers.
    QVERIFY(m_fx.page->attending());
    QCOMPARE(m_fx.page->participantCount(), 1);
    QCOMPARE(m_fx.page->eventChatId(), QStringLiteral("chat-event-101"));
    QCOMPARE(m_fx.page->rideChatId(), QStringLiteral("chat-ride-101"));
    QCOMPARE(m_fx.page->rideChatTitle(), QStringLiteral("🚗 Fahrgemeinschaft · Punk im Keller"));
    QCOMPARE(m_fx.page->myUserId(), ChatRestFixture::aliceId);
    QCOMPARE(m_fx.page->attendees().size(), 1);
    QCOMPARE(m_fx.page->attendees().first().displayName, QStringLiteral("Alice"));
    QCOMPARE(m_fx.page->title(), stahlkappeTitle);
    QCOMPARE(m_fx.page->priceText(), QStringLiteral("12,50 EUR"));
    QCOMPARE(m_fx.page->ticketOffers()->offers().size(), 3);

    // The holder loads again and answers the same event: no second load.
    QSignalSpy changed(m_fx.page.get(), &EventDetailScreenState::eventChanged);
    // Invalidating the holder makes it load again and emit eventChanged once more for the same
    // event; the page must not start its chain again.
    m_fx.shell->container.watch(eventDetailProvider, stahlkappe)->invalidate();
    QTRY_VERIFY(changed.size() >= 2);
    QCoreApplication::processEvents();
    QCOMPARE(pagePaths(m_fx.server.requests()).size(), 4);
}

void TestEventPage::statusOtherThan200StopsTheChain()
{
    // The status request answers 404 with an empty object, which must end the chain before
    // attendees, offers or ride chat.
    m_fx.server.setNextAnswer(
        {.path = rsvpPath + QStringLiteral("/101"), .status = 404, .body = QJsonObject{}});
    open(stahlkappe);
    QTRY_COMPARE(m_fx.server.requests(rsvpPath + QStringLiteral("/101")).size(), 1);
    QVERIFY(!m_fx.page->attending());
    // A second, answered load runs its whole chain; the first added nothing after its 404.
    QCoro::waitFor(m_fx.page->loadRsvpStatus(QStringLiteral("101"), stahlkappeTitle, std::nullopt));
    QCOMPARE(pagePaths(m_fx.server.requests()),
             (QStringList{"GET /api/event-rsvp/101", "GET /api/event-rsvp/101",
                          "GET /api/event-rsvp/101/attendees", "GET /api/event-ticket-offers/101",
                          "GET /api/event-rsvp/101/ride-chat"}));
}

void TestEventPage::withoutTokenNothingIsSent()
{
    // Removing the stored chat token leaves the page nothing to authorize with.
    m_fx.shell->preferences.remove(QStringLiteral("chat_jwt"));
    open(stahlkappe);
    // The load starts after the current frame and, without a token, ends at once.
    QCoreApplication::processEvents();
    QCoro::waitFor(m_fx.page->loadRsvpStatus(QStringLiteral("101"), stahlkappeTitle, std::nullopt));
    QCOMPARE(pagePaths(m_fx.server.requests()), QStringList{});
}

void TestEventPage::rideChatAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QVariant>("chatId");
    QTest::addColumn<QVariant>("title");

    const QVariant none;
    // Each row sets the ride-chat answer's status and body and gives the expected chat id and
    // title, invalid for unset.
    QTest::newRow("no title") << 200 << QJsonValue(QJsonObject{{"chatId", 77}}) << QVariant("77")
                              << QVariant(QStringLiteral("🚗 Fahrgemeinschaft · ") + stahlkappeTitle);
    QTest::newRow("null title") << 200
                                << QJsonValue(QJsonObject{{"chatId", "r"}, {"chatTitle", QJsonValue::Null}})
                                << QVariant("r")
                                << QVariant(QStringLiteral("🚗 Fahrgemeinschaft · ") + stahlkappeTitle);
    // A given title is kept as sent, blanks included.
    QTest::newRow("title kept") << 200 << QJsonValue(QJsonObject{{"chatId", "r"}, {"chatTitle", " Tour "}})
                                << QVariant("r") << QVariant(" Tour ");
    // A null chat id, a non-200 status or a body that is not an object leave both chat id and
    // title unset.
    QTest::newRow("null chat id") << 200 << QJsonValue(QJsonObject{{"chatId", QJsonValue::Null}}) << none
                                  << none;
    QTest::newRow("not found") << 404 << QJsonValue(QJsonObject{{"chatId", "r"}}) << none << none;
    QTest::newRow("not an object") << 200 << QJsonValue(QJsonArray{}) << none << none;
}

void TestEventPage::rideChatAnswers()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    QFETCH(QVariant, chatId);
    QFETCH(QVariant, title);

    m_fx.server.setNextAnswer(
        {.path = rsvpPath + QStringLiteral("/101/ride-chat"), .status = status, .body = body});
    openAndSettle(stahlkappe);
    QCOMPARE(m_fx.page->rideChatId().value_or(QString()), chatId.toString());
    QCOMPARE(m_fx.page->rideChatTitle().value_or(QString()), title.toString());
    // Checked apart from the texts above, since an empty chat id and no chat id would otherwise
    // look the same.
    QCOMPARE(m_fx.page->rideChatId().has_value(), chatId.isValid());
}

void TestEventPage::attendeesOfTheWrongKindKeepTheList()
{
    openAndSettle(stahlkappe);
    QCOMPARE(m_fx.page->attendees().size(), 1);
    const QString attendeesPath = rsvpPath + QStringLiteral("/101/attendees");
    // An answer that is not an array leaves the previous list in place.
    m_fx.server.setNextAnswer({.path = attendeesPath, .body = QJsonObject{{"id", "x"}}});
    QCoro::waitFor(m_fx.page->loadAttendees(QStringLiteral("101")));
    QCOMPARE(m_fx.page->attendees().size(), 1);
    // An array whose entry has a field of the wrong type is rejected as a whole, and the list
    // stays.
    m_fx.server.setNextAnswer(
        {.path = attendeesPath, .body = QJsonArray{QJsonObject{{"car_seats_free", "drei"}}}});
    QCoro::waitFor(m_fx.page->loadAttendees(QStringLiteral("101")));
    QCOMPARE(m_fx.page->attendees().size(), 1);
    // A non-object entry is skipped and the numeric id becomes the text "5", so this answer
    // replaces the list with one attendee.
    m_fx.server.setNextAnswer({.path = attendeesPath, .body = QJsonArray{7, QJsonObject{{"id", 5}}}});
    QCoro::waitFor(m_fx.page->loadAttendees(QStringLiteral("101")));
    QCOMPARE(m_fx.page->attendees().size(), 1);
    QCOMPARE(m_fx.page->attendees().first().id, QStringLiteral("5"));

    // Without a token, loading clears the list instead of keeping it.
    m_fx.shell->preferences.remove(QStringLiteral("chat_jwt"));
    QCoro::waitFor(m_fx.page->loadAttendees(QStringLiteral("101")));
    QVERIFY(m_fx.page->attendees().isEmpty());
}

// The events list's tiles and home keep the count the page learned, without asking again.
void TestEventPage::leavingUpdatesTheCountsElsewhere()
{
    ProviderContainer &providers = m_fx.shell->container;
    // The events list's count cache and the home count cache; both must follow the page.
    const QList<EventRsvpCounts *> kept{providers.read(rsvpCountsProvider).value(),
                                        providers.read(homeEventCountCacheProvider).value()};
    signInToProvider();
    openAndSettle(stahlkappe);
    for (EventRsvpCounts *counts : kept)
        QCOMPARE(counts->counts().value(QStringLiteral("101")).toInt(), 1);
    // Spies on the home cache, which must announce the replaced count once, with the event's id.
    QSignalSpy replaced(kept.last(), &EventRsvpCounts::countReplaced);
    const qsizetype asked = m_fx.server.requests(rsvpPath + QStringLiteral("/101")).size();

    QCoro::waitFor(m_fx.page->handleRsvpTap());
    QVERIFY(!m_fx.page->attending());
    for (EventRsvpCounts *counts : kept)
        QCOMPARE(counts->counts().value(QStringLiteral("101")).toInt(), 0);
    QCOMPARE(replaced.size(), 1);
    QCOMPARE(replaced.first().first().toString(), QStringLiteral("101"));
    // The new counts come from the leave answer; no extra status request is made for them.
    QCOMPARE(m_fx.server.requests(rsvpPath + QStringLiteral("/101")).size(), asked);
}

// "Zusage speichern", then the page closes before the answer: the events list's and home's counts
// and the attended set take the answer all the same.
void TestEventPage::closedBeforeTheAnswerTheCountsStillFollow()
{
    ProviderContainer &providers = m_fx.shell->container;
    const QList<EventRsvpCounts *> kept{providers.read(rsvpCountsProvider).value(),
                                        providers.read(homeEventCountCacheProvider).value()};
    RsvpNotifier *rsvp = providers.read(rsvpProvider).value();
    signInToProvider();
    openAndSettle(punkImPark);
    for (EventRsvpCounts *counts : kept)
        QCOMPARE(counts->counts().value(QStringLiteral("102")).toInt(), 0);
    // The post is held so the page can be destroyed while its request is still open.
    m_fx.server.setNextAnswer({.method = "POST",
                               .path = rsvpPath,
                               .body = QJsonObject{{"rsvped", true}, {"chatId", "chat-102"}, {"count", 7}},
                               .held = true});

    m_fx.page->rsvpTap();
    QTRY_COMPARE(m_fx.server.requests(rsvpPath).size(), 1);
    QVERIFY(m_fx.page->busy());
    // The page is destroyed and posted events are flushed before the answer is let go, so no page
    // is left when it arrives.
    m_fx.page.reset();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_fx.server.releaseHeld(), 1);

    for (EventRsvpCounts *counts : kept)
        QTRY_COMPARE(counts->counts().value(QStringLiteral("102")).toInt(), 7);
    QVERIFY(rsvp->isAttending(QStringLiteral("102")));
}

void TestEventPage::leaveSendsAtOnceWithoutPlan()
{
    signInToProvider();
    openAndSettle(stahlkappe);
    QVERIFY(m_fx.page->attending());
    QCoro::waitFor(m_fx.page->handleRsvpTap());
    // A leave posts only the event's id, title, flyer address and start day, without the travel
    // and hosting fields a join sends.
    QCOMPARE(postedRawBody(),
             QStringLiteral(R"({"eventId":"101","eventTitle":"%1","flyerUrl":"%2/images/flyer-101.png",)"
                            R"("eventDate":"2030-06-14"})")
                 .arg(stahlkappeTitle, m_fx.siteUrl()));
    QVERIFY(!m_fx.page->attending());
    QVERIFY(!m_fx.page->busy());
    QCOMPARE(m_fx.page->participantCount(), 0);
    // The answer reloads the attendees and the offers.
    QTRY_COMPARE(m_fx.server.requests(rsvpPath + QStringLiteral("/101/attendees")).size(), 2);
    QTRY_COMPARE(m_fx.server.requests(offersPath + QStringLiteral("101")).size(), 2);
}

void TestEventPage::joinSendsTheDefaultPlan()
{
    signInToProvider();
    openAndSettle(punkImPark);
    QVERIFY(!m_fx.page->attending());
    QCoro::waitFor(m_fx.page->handleRsvpTap());
    // A join sends the default plan: no transport, the departure shown in the body, and zero
    // sleeping and couch spots.
    QCOMPARE(postedRawBody(),
             QStringLiteral(R"({"eventId":"102","eventTitle":"Punk im Park","eventDate":"2030-07-04",)"
                            R"("transportMode":"none","plannedDepartureAt":"2030-07-04T10:00:00.000Z",)"
                            R"("hostSleepSpots":0,"hostPartyCouchSpots":0})"));
    QVERIFY(m_fx.page->attending());
    QCOMPARE(m_fx.page->participantCount(), 1);
    // The answer reloads the attendees and the offers; the next case resets the double after them.
    QTRY_COMPARE(m_fx.server.requests(rsvpPath + QStringLiteral("/102/attendees")).size(), 2);
    QTRY_COMPARE(m_fx.server.requests(offersPath + QStringLiteral("102")).size(), 2);
}

void TestEventPage::joinUpdatesTheAppWideSet()
{
    signInToProvider();
    openAndSettle(punkImPark);
    RsvpNotifier *rsvp = m_fx.shell->container.read(rsvpProvider).value();
    QVERIFY(!rsvp->isAttending(QStringLiteral("102")));
    QCoro::waitFor(m_fx.page->handleRsvpTap());
    // The shared notifier marks the event as soon as the tap finishes, and it stays marked after a
    // full reload with the token.
    QVERIFY(rsvp->isAttending(QStringLiteral("102")));
    QCoro::waitFor(rsvp->loadAll(ChatRestFixture::aliceToken));
    QVERIFY(rsvp->isAttending(QStringLiteral("102")));
    QCOMPARE(rsvp->eventIds(), (QStringList{"101", "103", "102"}));
    // The page's reloads after the answer reach the double before the next case resets it.
    QTRY_COMPARE(m_fx.server.requests(rsvpPath + QStringLiteral("/102/attendees")).size(), 2);
    QTRY_COMPARE(m_fx.server.requests(offersPath + QStringLiteral("102")).size(), 2);
}

void TestEventPage::rsvpFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");

    const QString network = QStringLiteral("Netzwerkfehler – bitte erneut versuchen.");
    // A text error from the server is shown as it is.
    QTest::newRow("server text") << 400 << QJsonValue(QJsonObject{{"error", "Voll"}}) << QString() << "Voll";
    // A 400 without an error text shows a message with the status in brackets.
    QTest::newRow("no text") << 400 << QJsonValue(QJsonObject{}) << QString()
                             << "Fehler beim Speichern (400)";
    // An error that is not text, an HTML body, or a 200 without an object all fall back to the
    // network message.
    QTest::newRow("error not a text") << 409 << QJsonValue(QJsonObject{{"error", 3}}) << QString() << network;
    QTest::newRow("HTML") << 500 << QJsonValue() << "<html>kaputt</html>" << network;
    QTest::newRow("200 without object") << 200 << QJsonValue(QJsonArray{}) << QString() << network;
}

void TestEventPage::rsvpFailures()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    QFETCH(QString, raw);
    QFETCH(QString, text);

    signInToProvider();
    openAndSettle(stahlkappe);
    m_fx.server.setNextAnswer(
        {.method = "POST", .path = rsvpPath, .status = status, .body = body, .raw = raw});
    QCoro::waitFor(m_fx.page->handleRsvpTap());
    QCOMPARE(m_fx.shell->snackBars.text(), text);
    QVERIFY(!m_fx.page->busy());
    // Stahlkappe starts attending, and a failed post leaves that unchanged and the page no longer
    // busy.
    QVERIFY(m_fx.page->attending());
}

void TestEventPage::gateSendsToProviderSignIn_data()
{
    QTest::addColumn<bool>("account");
    QTest::addColumn<bool>("token");
    // Missing either the provider account or the chat token sends the member to the sign-in route
    // instead of posting.
    QTest::newRow("no provider account") << false << true;
    QTest::newRow("no token") << true << false;
}

void TestEventPage::gateSendsToProviderSignIn()
{
    QFETCH(bool, account);
    QFETCH(bool, token);

    if (account)
        signInToProvider();
    openAndSettle(punkImPark);
    if (!token)
        m_fx.shell->preferences.remove(QStringLiteral("chat_jwt"));
    QCoro::waitFor(m_fx.page->handleRsvpTap());
    QCOMPARE(m_fx.shell->router.location(), QStringLiteral("/oauth-login"));
    // The sign-in page is pushed, so it can be popped, and its next input points back to this
    // event.
    QVERIFY(m_fx.shell->router.canPop());
    // Signed in, the member comes back to the event.
    QCOMPARE(m_fx.shell->router.currentPage()->inputs().value(QStringLiteral("next")).toString(),
             QStringLiteral("/events/") + punkImPark);
    QCOMPARE(m_fx.server.requests(rsvpPath).size(), 0);
    QVERIFY(!m_fx.page->busy());
}

void TestEventPage::backPopsElseGoesToEvents()
{
    // With the router moved to the chats location by go and the page then opened, back lands on
    // the events list.
    m_fx.shell->router.go(QStringLiteral("/chats"));
    open(stahlkappe);
    m_fx.page->back();
    QCOMPARE(m_fx.shell->router.location(), QStringLiteral("/events"));
}

void TestEventPage::chatButtonLocations()
{
    // The chat id holds a slash and the title has blanks and an ampersand, so both the encoding
    // and the trimming show in the locations.
    m_fx.server.setNextAnswer({.path = rsvpPath + QStringLiteral("/101/ride-chat"),
                               .body = QJsonObject{{"chatId", "ride/7"}, {"chatTitle", "  Bus & Bahn "}}});
    openAndSettle(stahlkappe);
    QVERIFY(m_fx.page->showEventChat());
    QVERIFY(m_fx.page->showRideChat());
    const QString flyer = QString::fromLatin1(
        QUrl::toPercentEncoding(m_fx.siteUrl() + QStringLiteral("/images/flyer-101.png")));
    // The event chat location encodes the title, the return path and the flyer address sent as
    // avatarUrl, with chatType event.
    QCOMPARE(m_fx.page->eventChatLocation(),
             QStringLiteral("/chat/chat-event-101?title=Stahlkappe%20%2B%20Rotz%20%26%20Wasser&chatType=event"
                            "&returnTo=%2Fevents%2Fstahlkappe-rotz-und-wasser-2030-06-14&avatarUrl=") +
                 flyer);
    m_fx.page->openRideChat();
    // The ride chat's id is encoded as one segment, its title is trimmed before encoding, it uses
    // chatType group and carries no avatar.
    QCOMPARE(m_fx.shell->router.location(),
             QStringLiteral("/chat/ride%2F7?title=Bus%20%26%20Bahn&chatType=group"
                            "&returnTo=%2Fevents%2Fstahlkappe-rotz-und-wasser-2030-06-14"));
    // After opening the ride chat, the router has nothing to pop.
    QVERIFY(!m_fx.shell->router.canPop());
}

QTEST_MAIN(TestEventPage)
#include "tst_event_page.moc"
