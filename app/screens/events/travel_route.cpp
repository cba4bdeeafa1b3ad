/*
 * Computes the order in which a driver collects riders and splits a polyline into dashes, with
 * every distance a straight line in latitude/longitude degrees through distance().
 * shortestPickupOrder tries every order through Search when there are few riders, and otherwise
 * falls back to greedyOrder, a nearest-next walk that ignores the destination. Both return indices
 * into the riders list. dashedPath walks each consecutive pair of points and lays dashes at a
 * fixed stride of dash plus gap.
 */
#include "screens/events/travel_route.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace TravelRoute {

namespace {

// Repeatedly takes the remaining rider nearest to the last pickup. Only a strictly smaller
// distance replaces best, so a tie keeps the earlier index. Example: start (0,0) and riders (2,0),
// (1,0) give order 1, 0.
QList<int> greedyOrder(MapPoint start, const QList<MapPoint> &riders)
{
    QList<int> left(riders.size());
    std::iota(left.begin(), left.end(), 0);
    QList<int> order;
    MapPoint here = start;
    while (!left.isEmpty()) {
        qsizetype best = 0;
        for (qsizetype i = 1; i < left.size(); ++i) {
            if (distance(here, riders.at(left.at(i))) < distance(here, riders.at(left.at(best))))
                best = i;
        }
        // takeAt removes the chosen index, so no rider is picked twice and the loop runs once per
        // rider.
        order.append(left.takeAt(best));
        here = riders.at(order.constLast());
    }
    return order;
}

// Every order in lexicographic order of positions; keeps the first strictly cheapest.
struct Search
{
    MapPoint start;
    const QList<MapPoint> &riders;
    MapPoint destination;
    QList<int> current;
    QList<bool> placed;
    QList<int> best;
    double bestCost = std::numeric_limits<double>::infinity();

    // Depth-first over unplaced riders in index order, carrying the cost so far; a complete order
    // adds its leg to the destination. Nothing is pruned, so seven riders try 5040 orders.
    void permute(double costSoFar)
    {
        if (current.size() == riders.size()) {
            const double cost = costSoFar + distance(riders.at(current.constLast()), destination);
            if (cost < bestCost) {
                bestCost = cost;
                best = current;
            }
            return;
        }
        // The first leg starts from start; later legs start from the rider placed last.
        const MapPoint here = current.isEmpty() ? start : riders.at(current.constLast());
        for (int i = 0; i < riders.size(); ++i) {
            if (placed.at(i))
                continue;
            // placed and current are restored after the recursive call, so each sibling branch
            // starts from the same partial order.
            placed[i] = true;
            current.append(i);
            permute(costSoFar + distance(here, riders.at(i)));
            current.removeLast();
            placed[i] = false;
        }
    }
};

} // namespace

double distance(MapPoint a, MapPoint b)
{
    return std::hypot(a.latitude - b.latitude, a.longitude - b.longitude);
}

QList<int> shortestPickupOrder(MapPoint start, const QList<MapPoint> &riders, MapPoint destination)
{
    QList<int> unchanged(riders.size());
    std::iota(unchanged.begin(), unchanged.end(), 0);
    // Zero or one rider returns the identity order, [] or [0].
    if (riders.size() <= 1)
        return unchanged;
    if (riders.size() <= exhaustiveLimit) {
        Search search{start, riders, destination, {}, QList<bool>(riders.size(), false), {}};
        search.permute(0);
        // best stays empty only when no total beat infinity, such as NaN or infinite costs; the
        // greedy order is used then.
        if (!search.best.isEmpty())
            return search.best;
    }
    return greedyOrder(start, riders);
}

QList<Dash> dashedPath(const QList<MapPoint> &points)
{
    QList<Dash> dashes;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const MapPoint a = points.at(i - 1);
        const MapPoint b = points.at(i);
        const double length = distance(a, b);
        // A length that is zero or not finite gives no dashes: the loop would never end.
        if (!(length > 0) || !std::isfinite(length))
            continue;
        const auto at = [&](double t) {
            return MapPoint{a.latitude + t * (b.latitude - a.latitude),
                            a.longitude + t * (b.longitude - a.longitude)};
        };
        // The stride is in units of t along the segment. Example: for length 0.11 the step is
        // 0.055/0.11 = 0.5, giving dashes from t=0 to 0.318 and from t=0.5 to 0.818. The clamp
        // keeps a dash end within the segment, and the pattern restarts at each point.
        for (double t = 0; t < 1; t += (dashLength + gapLength) / length)
            dashes.append({at(t), at(std::clamp(t + dashLength / length, 0.0, 1.0))});
    }
    return dashes;
}

} // namespace TravelRoute
