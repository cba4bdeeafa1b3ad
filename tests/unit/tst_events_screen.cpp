/*
 * Drives the events screen state against a local test server. Each test builds the screen with a
 * fixed clock and the show-past preference, and waits for the first load. It then reads row kinds,
 * header counts and event ids from the screen's list model, and the query strings the server
 * recorded. The shell is signed in per test, and its API client provider is replaced so every
 * request goes through one AppServer bound to the server's base URL. A model tester watches every
 * row change, and each test ends by checking that the server saw no contract failures.
 */
#include "chat_rest_fixture.h"
#include "root_view_fixture.h"
#include "screens/events/events_screen.h"
#include "test_server.h"

#include "api/api_client.h"
#include "providers/app_providers.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

namespace {

// Both the initial load and every past window go to this path, so counting its requests counts
// fetches.
const QString eventsPath = QStringLiteral("/api/events");

// Builds the pinned clock value; only its date shows up in the expected from/to queries.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::LocalTime);
}

// Minimal event as the server sends it: numeric id, a title derived from the id and a yyyy-MM-dd
// start date.
QJsonObject eventJson(int id, const QString &day)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("Event %1").arg(id)},
            {QStringLiteral("start_date"), day}};
}

} // namespace

class TestEventsScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        // Built once for the whole run; init makes every test's API client wrap this same
        // AppServer.
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
    }

    void init()
    {
        m_server.reset();
        m_shell = std::make_unique<RootViewFixture>(m_server.baseUrl());
        m_shell->signIn(ChatRestFixture::aliceToken);
        // The override is in place before open builds the screen, which takes its API client from
        // this container.
        m_shell->container.overrideWith(apiClientProvider, [this](ProviderContainer &) {
            return std::make_unique<ApiClient>(*m_appServer);
        });
    }

    void cleanup()
    {
        // The tester watches the model owned by the page, so it goes first; the page was built
        // from the shell's container and router, so the shell goes last.
        m_rowsTester.reset();
        m_page.reset();
        m_shell.reset();
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void onlyTodayIsRequested()
    {
        open(at(2030, 6, 10), false);
        const QJsonArray sent = m_server.requests(eventsPath);
        QCOMPARE(sent.size(), 1);
        // With past events off the single request carries only from=today and no upper bound.
        QCOMPARE(sent.first()[u"rawQuery"].toString(), QStringLiteral("from=2030-06-10"));
        // Events header, three events, bands header, three bands, end marker; the events header's
        // count role reports the three events.
        QCOMPARE(kinds(), (QStringList{"eventsHeader", "event", "event", "event", "bandsHeader", "band",
                                       "band", "band", "end"}));
        QCOMPARE(countOf(QStringLiteral("eventsHeader")), 3);
    }

    void pastEventsOffNeverRequestWindows()
    {
        open(at(2030, 6, 10), false);
        // Even at distance 0, the very top, nothing is fetched while the preference is off.
        m_page->scrollCheck(0);
        QVERIFY(!m_page->loadingPast());
        QCOMPARE(m_server.requests(eventsPath).size(), 1);
        QVERIFY(!kinds().contains(QStringLiteral("hint")));
    }

    void nearTheTopLoadsTheWindowEndingYesterday()
    {
        open(at(2030, 6, 10), true);
        // With past events on, a hint row sits above everything else.
        QCOMPARE(kinds().first(), QStringLiteral("hint"));
        // Exactly pastLoadDistance does not trigger and one less does, so the check is strictly
        // below the distance.
        m_page->scrollCheck(EventsScreenState::pastLoadDistance);
        QCOMPARE(m_server.requests(eventsPath).size(), 1);
        m_page->scrollCheck(EventsScreenState::pastLoadDistance - 1);
        QVERIFY(m_page->loadingPast());
        QTRY_VERIFY(m_server.requests(eventsPath).size() >= 2);
        // Each window spans 31 days. to is the day before the previous window's from, yesterday at
        // first, and from is to minus 30 days. So 2030-06-09 gives 2030-05-10, and the next window
        // runs 2030-04-09 to 2030-05-09.
        QCOMPARE(m_server.requests(eventsPath).at(1)[u"rawQuery"].toString(),
                 QStringLiteral("from=2030-05-10&to=2030-06-09"));
        QTRY_VERIFY(!m_page->loadingPast());
        // A single scroll goes on to the next window while the answers bring no events, so a third
        // request exists by the time loading stops.
        QCOMPARE(m_server.requests(eventsPath).at(2)[u"rawQuery"].toString(),
                 QStringLiteral("from=2030-04-09&to=2030-05-09"));
    }

    void emptyWindowsStopAfterTwelveRequests()
    {
        open(at(2030, 6, 10), true);
        m_page->scrollCheck(0);
        QTRY_VERIFY(!m_page->loadingPast());
        // One scroll sent a full batch of windows after the initial request, and the hint row is
        // gone once paging has ended.
        QCOMPARE(m_server.requests(eventsPath).size(), 1 + EventsScreenState::pastRequestsPerLoad);
        QVERIFY(!kinds().contains(QStringLiteral("hint")));
        m_page->scrollCheck(0);
        QVERIFY(!m_page->loadingPast());
        // The literal 13 is 1 + pastRequestsPerLoad with the batch of twelve named in the test; a
        // second scroll adds nothing.
        QCOMPARE(m_server.requests(eventsPath).size(), 13);
    }

    void windowBefore2020EndsPagingAndShows()
    {
        open(at(2020, 2, 10), true);
        // Queued answers go to the next requests on this path in order: first window empty, second
        // with one event from 2019.
        queueWindow({});
        queueWindow({eventJson(900, QStringLiteral("2019-12-24"))});
        m_page->scrollCheck(0);
        QTRY_VERIFY(!m_page->loadingPast());
        const QJsonArray sent = m_server.requests(eventsPath);
        QCOMPARE(sent.size(), 3);
        // The second window runs 2019-12-10 to 2020-01-09; reaching before 2020 stops paging after
        // it, yet its event is still listed.
        QCOMPARE(sent.at(2)[u"rawQuery"].toString(), QStringLiteral("from=2019-12-10&to=2020-01-09"));
        QCOMPARE(countOf(QStringLiteral("pastHeader")), 1);
        QCOMPARE(eventIds().first(), QStringLiteral("900"));
        // Only the past event is added to the events counted under today's header.
        QCOMPARE(eventIds().size(), 1 + countOf(QStringLiteral("eventsHeader")));
        m_page->scrollCheck(0);
        QVERIFY(!m_page->loadingPast());
    }

    void pastEventsAreListedOnceOldestFirst()
    {
        open(at(2030, 6, 10), true);
        // The two windows overlap on event 900.
        queueWindow(
            {eventJson(900, QStringLiteral("2030-05-20")), eventJson(901, QStringLiteral("2030-05-01"))});
        queueWindow(
            {eventJson(900, QStringLiteral("2030-05-20")), eventJson(902, QStringLiteral("2030-04-01"))});
        m_page->scrollCheck(0);
        QTRY_VERIFY(!m_page->loadingPast());
        // Three distinct past events out of four entries, ordered by start date, oldest first,
        // ahead of today's events.
        QCOMPARE(countOf(QStringLiteral("pastHeader")), 3);
        QCOMPARE(eventIds().mid(0, 3), (QStringList{"902", "901", "900"}));
    }

    void failedFirstWindowEndsPaging()
    {
        open(at(2030, 6, 10), true);
        // Fails the first window; the initial load has already been answered by then.
        m_server.setNextAnswer({.path = eventsPath, .status = 500, .raw = QStringLiteral("{}")});
        m_page->scrollCheck(0);
        QTRY_VERIFY(!m_page->loadingPast());
        // No retry and no further window after the failure, and a later scroll sends nothing
        // either.
        QCOMPARE(m_server.requests(eventsPath).size(), 2);
        QVERIFY(!kinds().contains(QStringLiteral("hint")));
        m_page->scrollCheck(0);
        QCOMPARE(m_server.requests(eventsPath).size(), 2);
    }

    void searchFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("kinds");
        // A genre hit shows only bands, a band name also shows the events listing it, and a venue
        // shows only events. Two spaces are not trimmed to an empty query and match nothing.
        QTest::newRow("genre only") << QStringLiteral("SKA")
                                    << QStringList{"noEvents", "bandsHeader", "band", "end"};
        QTest::newRow("band name in line-up")
            << QStringLiteral("kellerass")
            << QStringList{"eventsHeader", "event", "event", "bandsHeader", "band", "end"};
        QTest::newRow("venue, upper-case umlaut")
            << QStringLiteral("SÜD") << QStringList{"eventsHeader", "event", "end"};
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{"noEvents", "end"};
        QTest::newRow("untrimmed blank matches none")
            << QStringLiteral("  ") << QStringList{"noEvents", "end"};
    }

    void searchFilters()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, kinds);
        open(at(2030, 6, 10), false);
        m_page->setSearchText(query);
        QCOMPARE(this->kinds(), kinds);
        // Clearing restores the empty query and the full, unfiltered list.
        m_page->clearSearch();
        QCOMPARE(m_page->query(), QString());
        QCOMPARE(countOf(QStringLiteral("eventsHeader")), 3);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("eventsFail");
        QTest::addColumn<bool>("bandsFail");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("kinds");
        // Only both failing sets failed; a single failing endpoint still shows the other section,
        // with a noEvents row standing in for failed events.
        QTest::newRow("both") << true << true << true << QStringList{"noEvents", "end"};
        QTest::newRow("bands alone") << false << true << false
                                     << QStringList{"eventsHeader", "event", "event", "event", "end"};
        QTest::newRow("events alone")
            << true << false << false
            << QStringList{"noEvents", "bandsHeader", "band", "band", "band", "end"};
    }

    void failures()
    {
        QFETCH(bool, eventsFail);
        QFETCH(bool, bandsFail);
        QFETCH(bool, failed);
        QFETCH(QStringList, kinds);
        // Each queued failure applies to the next request on its own path, here the initial load.
        if (eventsFail)
            m_server.setNextAnswer({.path = eventsPath, .status = 500, .raw = QStringLiteral("{}")});
        if (bandsFail)
            m_server.setNextAnswer(
                {.path = QStringLiteral("/api/bands"), .status = 500, .raw = QStringLiteral("{}")});
        open(at(2030, 6, 10), false);
        QCOMPARE(m_page->failed(), failed);
        QCOMPARE(this->kinds(), kinds);

        // retry sets loading at once and refetches both endpoints even when only one failed, so
        // each path ends up with two requests.
        m_page->retry();
        QVERIFY(m_page->loading());
        QTRY_VERIFY(!m_page->loading());
        QVERIFY(!m_page->failed());
        QCOMPARE(m_server.requests(eventsPath).size(), 2);
        QCOMPARE(m_server.requests(QStringLiteral("/api/bands")).size(), 2);
    }

    void tapsOpenTheLocation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("location");
        // A slug wins over the id and is percent-encoded whole, slash included; without one the
        // id, here a string, is encoded the same way.
        QTest::newRow("event by slug") << QStringLiteral("event") << QStringLiteral("/events/a%2Fb%20c");
        QTest::newRow("event without slug")
            << QStringLiteral("second event") << QStringLiteral("/events/7%3F");
        QTest::newRow("band") << QStringLiteral("band") << QStringLiteral("/bands/stahlkappe");
    }

    void tapsOpenTheLocation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, location);
        QJsonObject bySlug = eventJson(5, QStringLiteral("2030-06-20"));
        bySlug[QStringLiteral("slug")] = QStringLiteral("a/b c");
        QJsonObject byId = eventJson(6, QStringLiteral("2030-06-21"));
        // The second event has no slug and a string id, so its location comes from the id.
        byId[QStringLiteral("id")] = QStringLiteral("7?");
        // The initial load is answered with a bare array here, while queueWindow wraps windows in
        // an object with an events field; the screen reads both shapes.
        m_server.setNextAnswer({.path = eventsPath, .body = QJsonArray{bySlug, byId}});
        open(at(2030, 6, 10), false);
        const QStringList shown = kinds();
        // The two events are adjacent, so the second sits one row below the first event row.
        const int row = kind == QStringLiteral("second event") ? shown.indexOf(QStringLiteral("event")) + 1
                                                               : shown.indexOf(kind);
        m_page->openRow(row);
        QCOMPARE(m_shell->router.location(), location);
    }

private:
    void open(const QDateTime &now, bool showPast)
    {
        m_shell->preferences.setBool(QStringLiteral("show_past_events"), showPast);
        // The clock lambda pins today, from which every expected from/to date in these tests is
        // derived.
        m_page = std::make_unique<EventsScreenState>(EventsScreenState::Dependencies{
            .providers = m_shell->container,
            .router = m_shell->router,
            .preferences = &m_shell->preferences,
            .clock = [now] { return now; },
        });
        m_rowsTester = std::make_unique<QAbstractItemModelTester>(
            m_page->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Waits out the first load so each test starts with today's events and bands in place.
        QTRY_VERIFY(!m_page->loading());
    }

    void queueWindow(const QJsonArray &events)
    {
        // Queues one window answer, consumed by the next request to the events path.
        m_server.setNextAnswer({.path = eventsPath, .body = QJsonObject{{QStringLiteral("events"), events}}});
    }

    // Row kinds in display order, read through the model's kind role as a view would.
    QStringList kinds() const
    {
        QStringList list;
        const EventsListModel &rows = *m_page->rows();
        for (int i = 0; i < rows.rowCount(); ++i)
            list.append(rows.data(rows.index(i), EventsListModel::KindRole).toString());
        return list;
    }

    // Returns the count role of the first row of that kind, or -1 when there is none, so a missing
    // header fails the comparison instead of matching.
    int countOf(const QString &headerKind) const
    {
        const EventsListModel &rows = *m_page->rows();
        for (int i = 0; i < rows.rowCount(); ++i) {
            if (rows.data(rows.index(i), EventsListModel::KindRole).toString() == headerKind)
                return rows.data(rows.index(i), EventsListModel::CountRole).toInt();
        }
        return -1;
    }

    QStringList eventIds() const
    {
        QStringList ids;
        // Reads the model's row list directly, keeping only event rows in display order.
        for (const EventsListRow &row : m_page->rows()->rows()) {
            if (row.kind == EventsListRow::Kind::Event)
                ids.append(row.event.id);
        }
        return ids;
    }

    // Started once in initTestCase and reset before each test.
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<RootViewFixture> m_shell;
    std::unique_ptr<EventsScreenState> m_page;
    // Every change of the rows is checked as it happens.
    std::unique_ptr<QAbstractItemModelTester> m_rowsTester;
};

QTEST_MAIN(TestEventsScreen)
#include "tst_events_screen.moc"
