// Measures the pickup order of a full car: every order of seven riders is tried. It runs while the
// travel map draws, so it should stay in the low milliseconds. Run by hand: bin/bench_travel_route

#include "screens/events/travel_route.h"

#include <QTest>

class BenchTravelRoute : public QObject
{
    Q_OBJECT
private slots:
    void sevenRiders()
    {
        const QList<MapPoint> riders{{51.3, 12.4}, {52.5, 13.4}, {53.5, 10.0}, {50.9, 6.9},
                                     {48.1, 11.6}, {50.1, 8.7},  {51.2, 6.8}};
        QList<int> order;
        QBENCHMARK
        {
            order = TravelRoute::shortestPickupOrder({51.0, 13.7}, riders, {51.5, 7.5});
        }
        QCOMPARE(order.size(), 7);
    }
};

QTEST_GUILESS_MAIN(BenchTravelRoute)
#include "bench_travel_route.moc"
