/*
 * Integration tests of the home screen against an HTTP test double reached through
 * HomeFeedFixture. Each test opens a page at doubleNow with a tick interval, then counts the
 * requests the double recorded per path, queues answers with setNextAnswer and inspects the page's
 * models, snack bars, sheets and router location. initTestCase starts the double once for the
 * class, init and cleanup reset the fixture around every test, and open() creates the page with
 * hour-long ticks unless a test passes a shorter interval. TestRadio wires a real radio notifier
 * over a fake player for the live-chip test.
 */
#include "api/api_client.h"
#include "app_radio.h"
#include "fake_audio_streams.h"
#include "home_feed_fixture.h"
#include "manual_timer.h"
#include "memory_preferences.h"
#include "services/radio/radio_audio_handler.h"
#include "widgets/request_card.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The double's "now", a Monday: its drinks are from the hour before, its events ahead.
const QDateTime doubleNow(QDate(2030, 6, 10), QTime(18, 0), Qt::UTC);

// What each tick asks the server for, beside the counts and the drinkers (a refresh while one
// runs is dropped).
const QStringList tickPaths{QStringLiteral("/api/events"),
                            QStringLiteral("/api/beer-checkins"),
                            QStringLiteral("/api/beer-map-locations"),
                            QStringLiteral("/api/gatherings"),
                            QStringLiteral("/api/event-rsvp/ride-requests/pending"),
                            QStringLiteral("/api/friends/overview")};

// Paths only a signed-in page should ask for; the signed-out test accepts recorded requests to
// them only when they carry an authorization header.
const QStringList signedInPaths{QStringLiteral("/api/gatherings"),
                                QStringLiteral("/api/event-rsvp/ride-requests/pending"),
                                QStringLiteral("/api/friends/overview"), QStringLiteral("/api/drinkers-24h")};

// The radio against the double's stations, over a player that plays nothing.
struct TestRadio
{
    // Members are constructed in declaration order, so network, appServer, api, preferences,
    // player and handler all exist before notifier takes them; the poll interval of an hour is far
    // longer than any test runs.
    explicit TestRadio(const QString &base)
        : appServer(network, nullptr, base), notifier({.api = api,
                                                       .audioHandler = handler,
                                                       .preferences = &preferences,
                                                       .stations = doubleRadioStations(base),
                                                       .timing = {.pollInterval = std::chrono::hours(1)}})
    {}

    QNetworkAccessManager network;
    AppServer appServer;
    ApiClient api{appServer};
    MemoryPreferences preferences;
    // Owned by the handler.
    FakeAudioStreamPlayer *player = new FakeAudioStreamPlayer(QStringLiteral("ua"));
    // Takes ownership of player, which is declared just above and so is already created; the test
    // keeps the raw pointer only to read its log.
    RadioAudioHandler handler{std::unique_ptr<AudioStreamPlayer>(player)};
    RadioNotifier notifier;
};

} // namespace

// The home feed against the test double: what each tick and signal asks for, the ride answers,
// the profile lookups of drinkers and the gathering chat.
class TestHomeScreen : public QObject
{
    Q_OBJECT

private slots:
    // The double is started once for all tests; if it fails, its error text becomes the failure
    // message.
    void initTestCase() { QVERIFY2(m_home.start(), qPrintable(m_home.fx.server.errorText())); }
    // Each test starts from a freshly initialised fixture, and cleanup tears its page down again.
    void init() { QVERIFY(m_home.init()); }
    void cleanup() { m_home.cleanup(); }

    // The first load and three ticks: every listed request each time, each event's count once.
    void ticksSendTheListedRequests()
    {
        auto *ticker = new ManualTimer; // the page's
        // The page is given the manual timer, so its ticks happen only when the test calls
        // advance.
        m_home.open(doubleNow, 150ms, std::unique_ptr<OneShotTimer>(ticker));
        const QStringList counted{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};
        // True once every counted event's RSVP count has been asked for at least once.
        const auto countsSent = [&] {
            return std::ranges::all_of(counted, [this](const QString &id) {
                return sent(QStringLiteral("/api/event-rsvp/") + id) >= 1;
            });
        };
        // The next tick comes once the requests of this one are out: a tick cancels a run whose
        // request has not left yet, which a loaded machine made happen at a 150-ms ticker.
        const qsizetype runs = 4;
        // Run 1 is the first load and runs 2 to 4 follow three advances; each run waits until
        // every tick path has been sent at least run times before advancing.
        for (qsizetype run = 1; run <= runs; ++run) {
            QTRY_VERIFY_WITH_TIMEOUT(
                std::ranges::all_of(tickPaths, [&](const QString &path) { return sent(path) >= run; }),
                20000);
            // No advance after the last run, which leaves exactly four runs to count.
            if (run < runs)
                ticker->advance(150ms);
        }
        QTRY_VERIFY_WITH_TIMEOUT(countsSent(), 20000);
        m_home.closePage();
        // Flushes posted events after closing, so the exact counts below include anything the
        // close still had queued.
        QCoreApplication::sendPostedEvents();
        for (const QString &path : tickPaths)
            QVERIFY2(sent(path) == runs, qPrintable(QStringLiteral("%1: %2").arg(path).arg(sent(path))));
        const qsizetype drinkerLoads = sent(QStringLiteral("/api/drinkers-24h"));
        // Drinker loads may be fewer than runs because a refresh while one runs is dropped; at
        // least two shows that a later tick still asks.
        QVERIFY(drinkerLoads >= 2 && drinkerLoads <= runs);
        // Across four runs each event's count is asked for exactly once.
        for (const QString &id : counted)
            QCOMPARE(sent(QStringLiteral("/api/event-rsvp/") + id), 1);
    }

    // Under another page the ticker rests; shown again, the page asks again.
    void coveredPageRestsUntilShown()
    {
        const QString events = QStringLiteral("/api/events");
        // 100 ms ticks; two event requests show that ticking has started before the page is
        // covered.
        HomeScreenState &page = open(doubleNow, 100ms);
        QTRY_VERIFY_WITH_TIMEOUT(sent(events) >= 2, 10000);
        page.pageShownChanged(false);
        // A window of ten ticks each, the first for requests already on their way.
        QTest::qWait(1000);
        // The count after the first window is the baseline, and the second window must add nothing
        // to it.
        const qsizetype covered = sent(events);
        QTest::qWait(1000);
        QCOMPARE(sent(events), covered);
        page.pageShownChanged(true);
        // Asking at least twice more after being shown again shows the ticker runs again.
        QTRY_VERIFY_WITH_TIMEOUT(sent(events) >= covered + 2, 10000);
    }

    void eventsAreOrderedIntoColumns()
    {
        HomeScreenState &page = open(doubleNow);
        // QAbstractItemModelTester checks that the model's signals and indices stay consistent
        // while rows arrive.
        QAbstractItemModelTester tester(page.eventColumns());
        // At a width of 600 a single column is expected, holding all three events, with a column
        // width of 340.
        page.setSectionWidth(600);
        QTRY_COMPARE(page.eventColumns()->rowCount(), 1);
        // Waits until event 101's count has been asked for before reading the rows.
        QTRY_COMPARE(sent(QStringLiteral("/api/event-rsvp/101")), 1);
        const QVariantList events =
            page.eventColumns()->rows().first().value(QStringLiteral("events")).toList();
        QStringList titles;
        for (const QVariant &entry : events)
            titles.append(entry.toMap().value(QStringLiteral("event")).value<Event>().title);
        QCOMPARE(titles.size(), 3);
        QCOMPARE(titles.first(), QStringLiteral("Stahlkappe + Rotz & Wasser"));
        QCOMPARE(page.eventColumns()->rows().first().value(QStringLiteral("width")).toDouble(), 340.0);
    }

    void withoutATokenOnlyThePublicRequests()
    {
        // Signing out before opening gives the page no token from the start.
        m_home.signOut();
        HomeScreenState &page = open(doubleNow, 150ms);
        // Two check-in requests mean at least one tick beyond the first load has run while signed
        // out.
        QTRY_VERIFY_WITH_TIMEOUT(sent(QStringLiteral("/api/beer-checkins")) >= 2, 10000);
        // A signed-in page of the test before may have had a request on its way when it ended; it
        // carries that page's token, which this page has none of.
        for (const QString &path : signedInPaths) {
            const QJsonArray requests = m_home.fx.server.requests(path);
            for (const QJsonValue &request : requests)
                QVERIFY2(
                    request[QStringLiteral("headers")].toObject().contains(QStringLiteral("authorization")),
                    qPrintable(path));
        }
        // The map locations are public and must still be requested without a token.
        QVERIFY(sent(QStringLiteral("/api/beer-map-locations")) >= 1);
        // The signed-in sections stay empty: no ride cards and no pending friend requests.
        QVERIFY(page.rideCards().isEmpty());
        QCOMPARE(page.pendingFriendRequests(), 0);
    }

    void showsTheSignedInSections()
    {
        HomeScreenState &page = open(doubleNow);
        // Model testers on the three signed-in models check their signals while the first load
        // fills them.
        QAbstractItemModelTester gatherings(page.gatherings());
        QAbstractItemModelTester drinkers(page.activeDrinkers());
        QAbstractItemModelTester badges(page.recentDrinkers());
        // The double's data yields two ride cards, one friend request, one gathering, three active
        // drinkers and two recent-drinker badges.
        QTRY_COMPARE(page.rideCards().size(), 2);
        QTRY_COMPARE(page.pendingFriendRequests(), 1);
        QTRY_COMPARE(page.gatherings()->rowCount(), 1);
        QCOMPARE(page.gatherings()->rows().first().value(QStringLiteral("title")),
                 QStringLiteral("Tresen-Session"));
        QTRY_COMPARE(page.activeDrinkers()->rowCount(), 3);
        QCOMPARE(page.activeDrinkers()->rows().first().name, QStringLiteral("Kalle"));
        QTRY_COMPARE(page.recentDrinkers()->rowCount(), 2);
        QVERIFY(!page.recentDrinkersLoading());
        QCOMPARE(page.selfName(), QStringLiteral("Ich"));
    }

    // A refresh that brings the same data resets no rows and changes none.
    void anUnchangedRefreshKeepsTheRows()
    {
        // The default hour-long tick keeps ticks out of this test, so the only refresh is the one
        // set off by the drink signal.
        HomeScreenState &page = open(doubleNow);
        QTRY_COMPARE(page.activeDrinkers()->rowCount(), 3);
        QTRY_COMPARE(page.gatherings()->rowCount(), 1);
        QSignalSpy resets(page.activeDrinkers(), &QAbstractItemModel::modelReset);
        QSignalSpy gatheringResets(page.gatherings(), &QAbstractItemModel::modelReset);
        const qsizetype before = sent(QStringLiteral("/api/beer-checkins"));
        // A drink update from the chat asks for the check-ins once more and, going by the expected
        // count of 2, the gatherings once more as well.
        emit m_home.chat->onBeerUpdate();
        QTRY_COMPARE(sent(QStringLiteral("/api/beer-checkins")), before + 1);
        QTRY_COMPARE(sent(QStringLiteral("/api/gatherings")), 2);
        // Identical answers must not reset either model.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(gatheringResets.size(), 0);
    }

    // Ticks that bring back the same data at the same moment change nothing the view shows, so
    // nothing is drawn at rest beyond the rings that empty with the clock.
    void ticksWithTheSameDataSignalNothing()
    {
        HomeScreenState &page = open(doubleNow, 200ms);
        // The spy is connected before loading, so the first pending-count change can be awaited
        // below.
        QSignalSpy friendRequests(&page, &HomeScreenState::pendingFriendRequestsChanged);
        QTRY_COMPARE(page.activeDrinkers()->rowCount(), 3);
        QTRY_COMPARE(page.gatherings()->rowCount(), 1);
        QTRY_VERIFY(!friendRequests.isEmpty());
        // Two event requests ensure at least one tick has run before the spies start.
        QTRY_VERIFY_WITH_TIMEOUT(sent(QStringLiteral("/api/events")) >= 2, 10000);
        friendRequests.clear();
        // QSignalSpy is a QObject and cannot be copied, so the spies are held through unique_ptr.
        std::vector<std::unique_ptr<QSignalSpy>> rowChanges;
        for (QAbstractItemModel *rows : std::initializer_list<QAbstractItemModel *>{
                 page.activeDrinkers(), page.gatherings(), page.eventColumns(), page.liveChips()}) {
            rowChanges.push_back(std::make_unique<QSignalSpy>(rows, &QAbstractItemModel::dataChanged));
            rowChanges.push_back(std::make_unique<QSignalSpy>(rows, &QAbstractItemModel::modelReset));
        }
        const qsizetype before = sent(QStringLiteral("/api/friends/overview"));
        // Three more friends-overview requests mean three more ticks at 200 ms, each returning the
        // same data.
        QTRY_VERIFY_WITH_TIMEOUT(sent(QStringLiteral("/api/friends/overview")) >= before + 3, 10000);
        QCOMPARE(friendRequests.size(), 0);
        for (const std::unique_ptr<QSignalSpy> &spy : rowChanges)
            QCOMPARE(spy->size(), 0);
    }

    // Two drink signals while the drinkers' answer is pending ask once.
    void drinkSignalsDuringAFetchAskOnce()
    {
        // The double holds back the first drinkers answer, an empty array, until releaseHeld is
        // called.
        m_home.fx.server.setNextAnswer(
            {.path = QStringLiteral("/api/drinkers-24h"), .body = QJsonArray(), .held = true});
        HomeScreenState &page = open(doubleNow);
        QTRY_COMPARE(sent(QStringLiteral("/api/drinkers-24h")), 1);
        // Both drink signals arrive while that request is still held.
        emit m_home.chat->onBeerUpdate();
        emit m_home.chat->onBeerUpdate();
        // Exactly one request was waiting; afterwards the count stays at one, so neither signal
        // started a fetch.
        QCOMPARE(m_home.fx.server.releaseHeld(), 1);
        QTRY_VERIFY(!page.recentDrinkersLoading());
        QCOMPARE(sent(QStringLiteral("/api/drinkers-24h")), 1);
        QCOMPARE(page.recentDrinkers()->rowCount(), 0);
    }

    void rideAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("cardsAfter");
        // Status 0 sets no answer and leaves the double's own reply, which accepts and removes one
        // of the two cards; each failure keeps both cards and shows its snack: the server's error
        // text, a generic text when the body has none, and a network text when the body is not
        // JSON.
        QTest::newRow("accepted") << 0 << QString() << QString() << 1;
        QTest::newRow("taken") << 409 << QStringLiteral(R"({"error":"Schon vergeben"})")
                               << QStringLiteral("Schon vergeben") << 2;
        QTest::newRow("refused without text")
            << 500 << QStringLiteral("{}") << QStringLiteral("Aktion fehlgeschlagen") << 2;
        QTest::newRow("unreadable") << 502 << QStringLiteral("<html>")
                                    << QStringLiteral("Netzwerkfehler bei Anfrage-Aktion") << 2;
    }

    void rideAnswers()
    {
        QFETCH(int, status);
        QFETCH(QString, raw);
        QFETCH(QString, snack);
        QFETCH(int, cardsAfter);
        HomeScreenState &page = open(doubleNow);
        QTRY_COMPARE(page.rideCards().size(), 2);
        const QString actionPath = QStringLiteral("/api/event-rsvp/ride-requests/ride-501/action");
        // Only failing rows replace the double's reply to the action POST.
        if (status != 0)
            m_home.fx.server.setNextAnswer(
                {.method = QStringLiteral("POST"), .path = actionPath, .status = status, .raw = raw});
        auto *card = page.rideCards().first().value<RequestCardState *>();
        QVERIFY(card);
        // waitFor runs the event loop until the card's answer coroutine finishes.
        const bool accepted = QCoro::waitFor(card->answer(QStringLiteral("accept")));
        QCOMPARE(accepted, status == 0);
        // Exactly one POST was sent, with the action in its JSON body.
        const QJsonArray posts = m_home.fx.server.requests(actionPath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0][QStringLiteral("body")].toObject(),
                 (QJsonObject{{QStringLiteral("action"), QStringLiteral("accept")}}));
        QTRY_COMPARE(page.rideCards().size(), cardsAfter);
        // A hidden snack bar counts as an empty text, which matches the empty snack of the
        // accepted row.
        QCOMPARE(m_home.snackBars.visible() ? m_home.snackBars.text() : QString(), snack);
    }

    void noSnackAfterThePageClosed()
    {
        HomeScreenState &page = open(doubleNow);
        QTRY_COMPARE(page.rideCards().size(), 2);
        // The 409 answer is delayed by 200 ms, so it arrives only after the page has been
        // destroyed.
        m_home.fx.server.setNextAnswer(
            {.method = QStringLiteral("POST"),
             .path = QStringLiteral("/api/event-rsvp/ride-requests/ride-501/action"),
             .status = 409,
             .body = QJsonObject{{QStringLiteral("error"), QStringLiteral("Schon vergeben")}},
             .delayMs = 200});
        QCoro::Task<bool> answer =
            page.respondRideRequest(QStringLiteral("ride-501"), QStringLiteral("accept"));
        // Destroys the page while its request is still pending; page is not used after this.
        m_home.page.reset();
        // The answer still completes, with false, and must show no snack bar once its page is
        // gone.
        QVERIFY(!QCoro::waitFor(std::move(answer)));
        QVERIFY(!m_home.snackBars.visible());
    }

    void drinkerLookups_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("userId");
        // Row 0 is a drinker with an account and row 2 a guest whose lookup gives no user.
        QTest::newRow("Kalle") << 0 << QStringLiteral("/api/beer-clients/") + ChatRestFixture::kalleId
                               << ChatRestFixture::kalleId;
        QTest::newRow("guest without account")
            << 2 << QStringLiteral("/api/beer-clients/client-guest-7") << QString();
    }

    void drinkerLookups()
    {
        QFETCH(int, row);
        QFETCH(QString, path);
        QFETCH(QString, userId);
        HomeScreenState &page = open(doubleNow);
        QTRY_COMPARE(page.activeDrinkers()->rowCount(), 3);
        // Opening an active drinker looks them up under /api/beer-clients/ without an
        // authorization header.
        page.openActiveDrinker(row);
        QTRY_COMPARE(m_home.fx.server.requests(path).size(), 1);
        const QJsonObject headers = m_home.fx.server.requests(path)[0][QStringLiteral("headers")].toObject();
        QVERIFY(!headers.contains(QStringLiteral("authorization")));
        // A guest gets a snack bar and no sheet; a drinker with an account gets one profile sheet
        // that returns to the home route.
        if (userId.isEmpty()) {
            QTRY_COMPARE(m_home.snackBars.text(), QStringLiteral("Profil konnte nicht geladen werden"));
            QVERIFY(m_home.sheets.isEmpty());
        } else {
            QTRY_COMPARE(m_home.sheets.size(), 1);
            QCOMPARE(m_home.sheets.first().userId, userId);
            QCOMPARE(m_home.sheets.first().returnTo, QStringLiteral("/"));
        }
    }

    void badgeWithAUserIdAsksNothing()
    {
        HomeScreenState &page = open(doubleNow);
        QTRY_COMPARE(page.recentDrinkers()->rowCount(), 2);
        // The first badge already carries Kalle's user id, so the sheet should open with no
        // lookup.
        page.openRecentDrinker(0);
        // The sheet is there at once, with no lookup of the drinker; the page's own load may
        // still have requests on their way, so only lookups count.
        QCOMPARE(m_home.sheets.size(), 1);
        QCOMPARE(m_home.sheets.first().userId, ChatRestFixture::kalleId);
        QCOMPARE(m_home.sheets.first().subtitle, std::optional<QString>(QStringLiteral("Gerade unterwegs")));
        // Goes through every API request the double recorded and fails on any lookup of a beer
        // client.
        const QJsonArray requests = m_home.fx.apiRequests();
        for (const QJsonValue &request : requests)
            QVERIFY(!request[QStringLiteral("path")].toString().startsWith(
                QLatin1StringView("/api/beer-clients/")));
    }

    void gatheringButtonOpensItsChat()
    {
        HomeScreenState &page = open(doubleNow);
        QTRY_COMPARE(page.gatherings()->rowCount(), 1);
        // The location carries the gathering chat's id, its title and the group chat type as query
        // values.
        page.openGatheringChat(0);
        QTRY_COMPARE(m_home.router->location(),
                     QStringLiteral("/chat/chat-gathering-77?title=Tresen-Session&chatType=group"));
    }

    // A chip tunes to its station: another one while paused switches and plays; the one that
    // plays already changes nothing.
    void onAirTunes_data()
    {
        QTest::addColumn<bool>("playingFirst");
        QTest::addColumn<int>("station");
        QTest::newRow("another station while paused") << false << 2;
        QTest::newRow("the playing one") << true << 0;
    }

    void onAirTunes()
    {
        QFETCH(bool, playingFirst);
        QFETCH(int, station);
        // A real notifier over the fake player, using the double's station list.
        TestRadio radio(m_home.fx.server.baseUrl());
        // Toggling starts playback of the station at index 0, which the playing row then tunes to.
        if (playingFirst) {
            radio.notifier.toggle();
            QTRY_VERIFY(radio.notifier.isPlaying());
        }
        const QString stationId = radio.notifier.stations().at(size_t(station)).id;
        NowPlaying live;
        live.isLive = true;
        live.streamerName = QStringLiteral("DJ Testpogo");
        // Marks the chosen station live with a streamer so the page shows exactly one chip for it.
        m_home.playing = {{stationId, live}};
        m_home.radio = &radio.notifier;
        m_home.stations = radio.notifier.stations();
        HomeScreenState &page = open(doubleNow);
        QTRY_COMPARE(page.liveChips()->rowCount(), 1);
        // The chip shows the streamer name in upper case.
        QCOMPARE(page.liveChips()->rows().first().value(QStringLiteral("streamerName")),
                 QStringLiteral("DJ TESTPOGO"));
        // A snapshot of the player's log, so that a no-op tune can be detected.
        const QStringList before = radio.player->log;
        QCoro::waitFor(page.runTuneToLiveStation(stationId));
        QCOMPARE(radio.notifier.selectedIndex(), station);
        QTRY_VERIFY(radio.notifier.isPlaying());
        // Tuning to the station that already plays must leave the player's log unchanged.
        if (playingFirst)
            QCOMPARE(radio.player->log, before);
        // Runs the fixture cleanup while radio, whose notifier the fixture points to, is still in
        // scope.
        m_home.cleanup();
    }

    void frameActions()
    {
        HomeScreenState &page = open(doubleNow);
        // Each frame action moves the router synchronously, so no QTRY is needed.
        page.openProfile();
        QCOMPARE(m_home.router->location(), QStringLiteral("/settings"));
        page.openFriends();
        QCOMPARE(m_home.router->location(), QStringLiteral("/friends"));
        page.showAllEvents();
        QCOMPARE(m_home.router->location(), QStringLiteral("/events"));
    }

private:
    // The default tick of an hour means that only tests passing a shorter interval see repeated
    // ticks.
    HomeScreenState &open(QDateTime now, std::chrono::milliseconds tick = 1h)
    {
        return m_home.open(now, tick);
    }
    // The number of requests to path that the fixture counted so far.
    qsizetype sent(const QString &path) { return m_home.sent(path); }

    // Shared by all tests of the class and reset by init and cleanup between them.
    HomeFeedFixture m_home;
};

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
