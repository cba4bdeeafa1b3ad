/*
 * Unit tests for HomeRecentDrinkers. The static mergeWithDiff gets hand-built lists and is checked
 * for which drinks it keeps, drops and orders. A live instance is driven through PendingFetch,
 * whose coroutine stays suspended until the test emits answered, so the test decides when each
 * fetch ends and whether it fails. The helpers build drinkers whose lastTs is their newest drink
 * and read back the timestamps in list order. All times are seconds, counted back from the fixed
 * value now.
 */
#include "screens/home/home_recent_drinkers.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

namespace {

// Fixed clock in seconds, used to build the drinks and also passed to HomeRecentDrinkers as its
// clock, so the 24-hour window is the same on every run.
const qint64 now = 1907250000;

RecentDrinker24hDrink drinkAt(qint64 ts, const QString &subtype = {})
{
    RecentDrinker24hDrink drink;
    drink.ts = ts;
    // An empty subtype leaves drinkSubtype at its default instead of setting it to an empty
    // string.
    if (!subtype.isEmpty())
        drink.drinkSubtype = subtype;
    return drink;
}

RecentDrinker24h drinker(const QString &key, const QList<RecentDrinker24hDrink> &drinks)
{
    RecentDrinker24h made;
    made.key = key;
    made.drinks = drinks;
    // lastTs becomes the largest drink timestamp, starting from the field's default; for drinks at
    // h21 and h20 it ends at h21.
    for (const RecentDrinker24hDrink &drink : drinks)
        made.lastTs = std::max(made.lastTs, drink.ts);
    return made;
}

// Keeps list order, so comparing these lists also checks the order that the merge produces.
QList<qint64> times(const RecentDrinker24h &made)
{
    QList<qint64> list;
    for (const RecentDrinker24hDrink &drink : made.drinks)
        list.append(drink.ts);
    return list;
}

// A fetch the test answers by hand.
struct PendingFetch : QObject
{
    Q_OBJECT
public:
    int asked = 0;
    QCoro::Task<std::optional<QList<RecentDrinker24h>>> fetch()
    {
        // Counts each call, then suspends until answered is emitted; the emitted value is the
        // fetch result, and std::nullopt is the failure case.
        ++asked;
        co_return co_await qCoro(this, &PendingFetch::answered);
    }

signals:
    void answered(std::optional<QList<RecentDrinker24h>> list);
};

} // namespace

// The drinkers of the last 24 hours: the merge of a fresh list into the shown one, and one
// refresh at a time.
class TestHomeRecentDrinkers : public QObject
{
    Q_OBJECT
private slots:
    void mergeKeepsDrinksTheServerDropped()
    {
        // Previous holds h21 and h20, fresh holds h22 and h21; the merge is expected to keep h20
        // from the previous list, keep h21 only once, order newest first and take lastTs from h22.
        const qint64 h20 = now - 2 * 3600;
        const qint64 h21 = now - 3600;
        const qint64 h22 = now;
        const QList<RecentDrinker24h> previous{drinker(QStringLiteral("k"), {drinkAt(h21), drinkAt(h20)})};
        const QList<RecentDrinker24h> fresh{drinker(QStringLiteral("k"), {drinkAt(h22), drinkAt(h21)})};
        const QList<RecentDrinker24h> merged = HomeRecentDrinkers::mergeWithDiff(previous, fresh, now);
        QCOMPARE(merged.size(), 1);
        QCOMPARE(times(merged[0]), QList<qint64>({h22, h21, h20}));
        QCOMPARE(merged[0].lastTs, h22);
    }

    void mergeDropsDrinksOlderThanADay()
    {
        // Twenty-five hours before now lies outside the 24-hour window, so only the fresh drink
        // from 60 seconds ago remains.
        const QList<RecentDrinker24h> previous{drinker(QStringLiteral("k"), {drinkAt(now - 25 * 3600)})};
        const QList<RecentDrinker24h> fresh{drinker(QStringLiteral("k"), {drinkAt(now - 60)})};
        QCOMPARE(times(HomeRecentDrinkers::mergeWithDiff(previous, fresh, now)[0]), QList<qint64>{now - 60});
    }

    void mergeFollowsTheFreshList()
    {
        // gone is absent from the fresh list and must disappear; new is added and, with its last
        // drink at now - 10 being newer than k's at now - 100, expected first; k's identical drink
        // is kept once and its userId and displayName come from the previous entry where the fresh
        // one has them empty.
        RecentDrinker24h gone = drinker(QStringLiteral("gone"), {drinkAt(now)});
        RecentDrinker24h old = drinker(QStringLiteral("k"), {drinkAt(now - 100, QStringLiteral("pils"))});
        old.userId = QStringLiteral("u-1");
        old.displayName = QStringLiteral("Kalle");
        RecentDrinker24h fresh = drinker(QStringLiteral("k"), {drinkAt(now - 100, QStringLiteral("pils"))});
        fresh.displayName.clear();
        RecentDrinker24h newcomer = drinker(QStringLiteral("new"), {drinkAt(now - 10)});
        const QList<RecentDrinker24h> merged =
            HomeRecentDrinkers::mergeWithDiff({gone, old}, {fresh, newcomer}, now);
        QCOMPARE(merged.size(), 2);
        QCOMPARE(merged[0].key, QStringLiteral("new"));
        QCOMPARE(merged[1].drinks.size(), 1);
        QCOMPARE(merged[1].userId, QStringLiteral("u-1"));
        QCOMPARE(merged[1].displayName, QStringLiteral("Kalle"));
        // An empty fresh list yields an empty result even though the previous list had a drinker.
        QVERIFY(HomeRecentDrinkers::mergeWithDiff({old}, {}, now).isEmpty());
    }

    void aRefreshDuringARunIsDropped()
    {
        PendingFetch server;
        HomeRecentDrinkers drinkers([&server] { return server.fetch(); }, [] { return now; });
        // The constructor already counts as loading before any answer arrives; QTRY allows the
        // first fetch to start asynchronously.
        QVERIFY(drinkers.isLoading());
        QTRY_COMPARE(server.asked, 1);
        // Both refreshes fall while the first fetch is pending, so neither may call fetch again.
        drinkers.refresh();
        drinkers.refresh();
        QCOMPARE(server.asked, 1);
        QSignalSpy changed(&drinkers, &HomeRecentDrinkers::changed);
        emit server.answered(QList<RecentDrinker24h>{drinker(QStringLiteral("k"), {drinkAt(now)})});
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(!drinkers.isLoading());
        QVERIFY(drinkers.hasLoadedOnce());
        // With the first run finished, a refresh fetches again straight away.
        drinkers.refresh();
        QCOMPARE(server.asked, 2);
        // A failed refresh still ends the run with one changed signal but keeps the drinker from
        // the earlier answer.
        emit server.answered(std::nullopt);
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(drinkers.drinkers().size(), 1);
        QVERIFY(!drinkers.isLoading());
    }

    void aFailedFirstFetchEndsLoading()
    {
        PendingFetch server;
        HomeRecentDrinkers drinkers([&server] { return server.fetch(); }, [] { return now; });
        QTRY_COMPARE(server.asked, 1);
        // A failure before any success ends loading, yet hasLoadedOnce stays false and the list
        // stays empty.
        emit server.answered(std::nullopt);
        QTRY_VERIFY(!drinkers.isLoading());
        QVERIFY(!drinkers.hasLoadedOnce());
        QVERIFY(drinkers.drinkers().isEmpty());
    }
};

// A GUI-less test main; the moc include is needed because both QObject classes here are declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestHomeRecentDrinkers)
#include "tst_home_recent_drinkers.moc"
