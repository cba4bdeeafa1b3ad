/*
 * Table tests for TravelRoute::shortestPickupOrder and TravelRoute::dashedPath on small
 * latitude/longitude points. Every pickup order starts at (0,0). The rows show that ties keep the
 * list order, that up to seven riders every order is tried, and that eight riders or costs that
 * cannot be compared fall back to nearest-next. The dash rows show where dashes and gaps fall on a
 * line and that degenerate or infinite paths draw nothing.
 */
#include "screens/events/travel_route.h"

#include <QTest>

#include <algorithm>
#include <limits>

using TravelRoute::Dash;

namespace {

MapPoint at(double latitude, double longitude)
{
    return {latitude, longitude};
}

} // namespace

// The travel map's pickup order and dashes.
class TestTravelRoute : public QObject
{
    Q_OBJECT

private slots:
    void pickupOrder_data()
    {
        QTest::addColumn<QList<MapPoint>>("riders");
        QTest::addColumn<MapPoint>("destination");
        QTest::addColumn<QList<int>>("order");

        // From (0,0) the rider at (0,1) comes before (0,3), and the route then goes on to (0,4).
        QTest::newRow("near first") << QList<MapPoint>{at(0, 1), at(0, 3)} << at(0, 4) << QList<int>{0, 1};
        QTest::newRow("near first, listed second")
            << QList<MapPoint>{at(0, 3), at(0, 1)} << at(0, 4) << QList<int>{1, 0};
        // Both orders cost 1 + 2 + 1 = 4, so the earlier listed rider goes first.
        QTest::newRow("tie keeps the list order")
            << QList<MapPoint>{at(1, 0), at(-1, 0)} << at(0, 0) << QList<int>{0, 1};
        QTest::newRow("one rider") << QList<MapPoint>{at(5, 5)} << at(0, 0) << QList<int>{0};
        QTest::newRow("none") << QList<MapPoint>{} << at(0, 0) << QList<int>{};
        // Nearest-next would take (0,1) first; going back to (0,-2) first is shorter.
        QTest::newRow("seven riders: every order")
            << QList<MapPoint>{at(0, 1), at(0, -2), at(0, 4), at(0, 5), at(0, 6), at(0, 7), at(0, 8)}
            << at(0, 10) << QList<int>{1, 0, 2, 3, 4, 5, 6};
        // Nearest-next here costs 1 + 3 + 6 + 5 + 1 = 16 against 2 + 3 + 3 + 5 + 1 = 14 for the
        // seven-rider answer, so this row shows that the full search stops above seven riders.
        QTest::newRow("eight riders: nearest next")
            << QList<MapPoint>{at(0, 1), at(0, -2), at(0, 4), at(0, 5),
                               at(0, 6), at(0, 7),  at(0, 8), at(0, 9)}
            << at(0, 10) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
        // A NaN destination makes every route cost NaN. Nearest-next from (0,1) then faces a tie
        // of 3 between (0,-2) and (0,4) and takes the earlier listed one.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("costs that do not compare: nearest next")
            << QList<MapPoint>{at(0, 1), at(0, -2), at(0, 4)} << at(nan, 0) << QList<int>{0, 1, 2};
    }

    void pickupOrder()
    {
        QFETCH(QList<MapPoint>, riders);
        QFETCH(MapPoint, destination);
        QFETCH(QList<int>, order);
        QCOMPARE(TravelRoute::shortestPickupOrder(at(0, 0), riders, destination), order);
    }

    void dashes_data()
    {
        QTest::addColumn<QList<MapPoint>>("points");
        QTest::addColumn<QList<Dash>>("dashes");

        // Dashes of 0.035 with gaps of 0.02: 0 to 0.035, a gap to 0.055, a dash to 0.09, and the
        // remaining 0.01 draws nothing.
        QTest::newRow("0.1 degrees") << QList<MapPoint>{at(0, 0), at(0, 0.1)}
                                     << QList<Dash>{{at(0, 0), at(0, 0.035)}, {at(0, 0.055), at(0, 0.09)}};
        QTest::newRow("0.03 degrees: one dash to the end")
            << QList<MapPoint>{at(0, 0), at(0.03, 0)} << QList<Dash>{{at(0, 0), at(0.03, 0)}};
        QTest::newRow("one point") << QList<MapPoint>{at(1, 1)} << QList<Dash>{};
        QTest::newRow("same point") << QList<MapPoint>{at(1, 1), at(1, 1)} << QList<Dash>{};
        QTest::newRow("infinite length")
            << QList<MapPoint>{at(0, 0), at(std::numeric_limits<double>::infinity(), 0)} << QList<Dash>{};
    }

    void dashes()
    {
        QFETCH(QList<MapPoint>, points);
        QFETCH(QList<Dash>, dashes);
        const QList<Dash> drawn = TravelRoute::dashedPath(points);
        QCOMPARE(drawn.size(), dashes.size());
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            // Each side is shifted by 1 because qFuzzyCompare fails when one value is exactly 0.
            QVERIFY(qFuzzyCompare(1 + drawn.at(i).from.latitude, 1 + dashes.at(i).from.latitude));
            QVERIFY(qFuzzyCompare(1 + drawn.at(i).from.longitude, 1 + dashes.at(i).from.longitude));
            QVERIFY(qFuzzyCompare(1 + drawn.at(i).to.latitude, 1 + dashes.at(i).to.latitude));
            QVERIFY(qFuzzyCompare(1 + drawn.at(i).to.longitude, 1 + dashes.at(i).to.longitude));
        }
    }

    // Seven riders, the most a car takes, still get every one of them exactly once.
    void sevenRidersAreAllPickedUp()
    {
        const QList<MapPoint> riders{at(51.3, 12.4), at(52.5, 13.4), at(53.5, 10.0), at(50.9, 6.9),
                                     at(48.1, 11.6), at(50.1, 8.7),  at(51.2, 6.8)};
        QList<int> order = TravelRoute::shortestPickupOrder(at(51.0, 13.7), riders, at(51.5, 7.5));
        // Sorted so only that each index appears once is checked, not the order.
        std::sort(order.begin(), order.end());
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    }
};

QTEST_GUILESS_MAIN(TestTravelRoute)
#include "tst_travel_route.moc"
