/*
 * Lays tiles of given aspect ratios into equal-height rows that fill an area. packRows estimates a
 * row count from the average ratio and the area's shape, scores that count and its neighbours with
 * rowsCost, then places each row's tiles left to right, scaled to span the width.
 */
#include "utils/row_packing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

qsizetype tilesPerRow(qsizetype count, qsizetype rows)
{
    // Ceiling division: 7 tiles in 3 rows give 3 per row, so the last row holds only 1.
    return (count + rows - 1) / rows;
}

double rowRatioSum(const QList<double> &ratios, qsizetype first, qsizetype end)
{
    return std::accumulate(ratios.begin() + first, ratios.begin() + end, 0.0);
}

double rowsCost(const QList<double> &ratios, qsizetype rows, double width, double height)
{
    const qsizetype count = ratios.size();
    const qsizetype per = tilesPerRow(count, rows);
    double cost = 0;
    for (qsizetype row = 0; row < rows; ++row) {
        const qsizetype first = row * per;
        if (first >= count)
            continue;
        const double natural =
            rowRatioSum(ratios, first, std::min(first + per, count)) * height / double(rows);
        // Adds how far the row's natural width at the shared row height misses the area width, as
        // a fraction: 0 for an exact fit.
        cost += std::abs(natural / width - 1);
    }
    return cost;
}

} // namespace

QList<QRectF> packRows(const QList<double> &ratios, double width, double height)
{
    const qsizetype count = ratios.size();
    if (count == 0 || width <= 0 || height <= 0)
        return {};

    const double average = rowRatioSum(ratios, 0, count) / double(count);
    // Example: 4 square tiles (average 1) in a 100 × 100 area give sqrt(4 / 1 · 1) = 2 rows.
    const double guess = std::round(std::sqrt(double(count) / average * (height / width)));
    // An average of 0 makes the guess infinite; such a guess becomes 1 row, and any guess is kept
    // within 1..count.
    const qsizetype estimate = std::clamp<qsizetype>(std::isfinite(guess) ? qsizetype(guess) : 1, 1, count);

    qsizetype rows = estimate;
    double bestCost = std::numeric_limits<double>::infinity();
    // Tries estimate − 1 to estimate + 1 within 1..count; the strict < keeps the first, smaller
    // count on ties.
    for (qsizetype candidate = std::max<qsizetype>(estimate - 1, 1);
         candidate <= std::min(count, estimate + 1); ++candidate) {
        const double cost = rowsCost(ratios, candidate, width, height);
        if (cost < bestCost) {
            bestCost = cost;
            rows = candidate;
        }
    }

    const double rowHeight = height / double(rows);
    const qsizetype per = tilesPerRow(count, rows);
    QList<QRectF> tiles;
    tiles.reserve(count);
    for (qsizetype row = 0; row < rows; ++row) {
        const qsizetype first = row * per;
        if (first >= count)
            continue;
        const qsizetype end = std::min(first + per, count);
        const double natural = rowRatioSum(ratios, first, end) * rowHeight;
        // A row whose ratios sum to 0 keeps scale 1 instead of dividing by zero.
        const double scale = natural > 0 ? width / natural : 1;
        double x = 0;
        for (qsizetype index = first; index < end; ++index) {
            const double tileWidth = ratios[index] * rowHeight * scale;
            tiles.append(QRectF(x, row * rowHeight, tileWidth, rowHeight));
            x += tileWidth;
        }
    }
    return tiles;
}
