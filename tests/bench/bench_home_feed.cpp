// Measures the home feed's rebuild of all sections from 300 events, 500 check-ins, 100
// gatherings and 300 drinkers of the last 24 hours, served by the test double.
// Run by hand: bin/bench_home_feed

#include "home_feed_fixture.h"
#include "screens/home/home_cards.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// Dates use i % 200 days ahead, so days 0 to 99 each get two events (i and i + 200) and days 100
// to 199 get one; ids run from 5000 to 5299.
QJsonArray manyEvents(QDate today)
{
    QJsonArray events;
    for (int i = 0; i < 300; ++i) {
        QJsonArray bands;
        for (int b = 0; b < 4; ++b)
            bands.append(QJsonObject{{"id", b}, {"name", QStringLiteral("Kapelle Nummer %1").arg(i + b)}});
        events.append(QJsonObject{{"id", 5000 + i},
                                  {"title", QStringLiteral("Konzertabend %1").arg(i)},
                                  {"slug", QStringLiteral("konzertabend-%1").arg(i)},
                                  {"start_date", today.addDays(i % 200).toString(Qt::ISODate)},
                                  {"location_name", QStringLiteral("Kellerclub %1").arg(i % 40)},
                                  {"bands", bands}});
    }
    return events;
}

// Check-ins are 5 s apart, so all 500 fall within the last 2,495 s; odd i drink beer, even i wine.
QJsonArray manyCheckins(qint64 now)
{
    QJsonArray checkins;
    for (int i = 0; i < 500; ++i) {
        checkins.append(QJsonObject{{"client_id", QStringLiteral("client-%1").arg(i)},
                                    {"lat", 51.5 + i * 0.001},
                                    {"lng", 7.4 + i * 0.001},
                                    {"ts", now - i * 5},
                                    {"display_name", QStringLiteral("Trinker %1").arg(i)},
                                    {"drink", i % 2 ? "beer" : "wine"},
                                    {"at_home", false}});
    }
    return checkins;
}

// Each gathering has three participants with 0, 1 and 2 drinks, and all are active.
QJsonArray manyGatherings()
{
    QJsonArray gatherings;
    for (int i = 0; i < 100; ++i) {
        QJsonArray members;
        for (int m = 0; m < 3; ++m)
            members.append(QJsonObject{{"clientId", QStringLiteral("c-%1-%2").arg(i).arg(m)},
                                       {"displayName", QStringLiteral("Gast %1").arg(m)},
                                       {"drinksSinceStart", m}});
        gatherings.append(QJsonObject{{"id", QStringLiteral("g-%1").arg(i)},
                                      {"status", "active"},
                                      {"displayName", QStringLiteral("Runde %1").arg(i)},
                                      {"lat", 51.5 + i * 0.01},
                                      {"lng", 7.4},
                                      {"placeType", "park"},
                                      {"inventory", QJsonArray{"bier", "grill"}},
                                      {"participantCount", 3},
                                      {"participants", members}});
    }
    return gatherings;
}

// Drinkers are 60 s apart; only the first 50 are active, and each has two drinks an hour apart.
QJsonArray manyDrinkers(qint64 now)
{
    QJsonArray drinkers;
    for (int i = 0; i < 300; ++i) {
        drinkers.append(
            QJsonObject{{"key", QStringLiteral("d-%1").arg(i)},
                        {"clientId", QStringLiteral("client-%1").arg(i)},
                        {"displayName", QStringLiteral("Trinker %1").arg(i)},
                        {"lastTs", now - i * 60},
                        {"isActive", i < 50},
                        {"drinks", QJsonArray{QJsonObject{{"drink", "beer"}, {"ts", now - i * 60}},
                                              QJsonObject{{"drink", "wine"}, {"ts", now - i * 60 - 3600}}}}});
    }
    return drinkers;
}

} // namespace

class BenchHomeFeed : public QObject
{
    Q_OBJECT
private slots:
    // The server starts once for the whole test case.
    void initTestCase() { QVERIFY2(m_home.start(), qPrintable(m_home.fx.server.errorText())); }

    void allSections()
    {
        QVERIFY(m_home.init());
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 seconds = now.toSecsSinceEpoch();
        TestServer &server = m_home.fx.server;
        server.setNextAnswer({.path = QStringLiteral("/api/events"),
                              .body = QJsonObject{{"events", manyEvents(now.date())}},
                              .times = 100});
        server.setNextAnswer(
            {.path = QStringLiteral("/api/beer-checkins"), .body = manyCheckins(seconds), .times = 100});
        server.setNextAnswer(
            {.path = QStringLiteral("/api/gatherings"), .body = manyGatherings(), .times = 100});
        server.setNextAnswer(
            {.path = QStringLiteral("/api/drinkers-24h"), .body = manyDrinkers(seconds), .times = 100});
        HomeScreenState &page = m_home.open(now);
        page.setSectionWidth(800);
        // A longer timeout than the default 5 s of QTRY, since building from 300 events can take a
        // while.
        QTRY_COMPARE_WITH_TIMEOUT(page.eventColumns()->rowCount(), 100, 20000);
        QTRY_COMPARE(page.activeDrinkers()->rowCount(), 500);
        // The section is capped at HomeFormat::maxGatherings, not the 100 served.
        QTRY_COMPARE(page.gatherings()->rowCount(), HomeFormat::maxGatherings);
        QTRY_COMPARE(page.recentDrinkers()->rowCount(), 300);
        // 5299 is the last event's id (5000 + 299), so timing starts only once the page has sent
        // its request for the final event.
        QTRY_COMPARE_WITH_TIMEOUT(m_home.sent(QStringLiteral("/api/event-rsvp/5299")), 1, 20000);

        // Each width rebuilds every section from the holders' values.
        double width = 800;
        // Alternating between 800 and 801 means each iteration passes a width different from the
        // current one.
        QBENCHMARK
        {
            width = width == 800 ? 801 : 800;
            page.setSectionWidth(width);
        }
        // Releases the page so it does not carry into the next test function.
        m_home.cleanup();
    }

    void drinkersMerge()
    {
        // The same time is used to build the data and to merge it, so timestamps relative to now
        // stay consistent.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QList<RecentDrinker24h> drinkers;
        for (const QJsonValue &json : manyDrinkers(now))
            drinkers.append(*RecentDrinker24h::fromJson(json.toObject()));
        QBENCHMARK
        {
            const QList<RecentDrinker24h> merged = HomeRecentDrinkers::mergeWithDiff(drinkers, drinkers, now);
            QList<QVariantMap> badges;
            for (const RecentDrinker24h &drinker : merged)
                badges.append(HomeCards::drinkerBadgeRow(drinker));
            QCOMPARE(badges.size(), 300);
        }
    }

private:
    // Holds the test server and the opened page across this class's test functions.
    HomeFeedFixture m_home;
};

QTEST_MAIN(BenchHomeFeed)
#include "bench_home_feed.moc"
