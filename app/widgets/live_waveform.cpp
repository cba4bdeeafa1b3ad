/*
 * Lays out the recording waveform's bars from the level history and the view size.
 */
#include "widgets/live_waveform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double barPitch = 4;
constexpr double barWidth = 2.5;

} // namespace

QList<QRectF> liveWaveformBars(const QList<double> &levels, double width, double height)
{
    QList<QRectF> bars;
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return bars;
    const auto room = qsizetype(std::floor(width / barPitch));
    // With 100 levels and room for 50 bars the first 50 are skipped; fewer levels than room start
    // at 0.
    const qsizetype first = std::max<qsizetype>(levels.size() - room, 0);
    for (qsizetype i = first; i < levels.size(); ++i) {
        // A non-finite level draws as the minimum bar.
        const double level = std::isfinite(levels[i]) ? std::clamp(levels[i], 0.05, 1.0) : 0.05;
        const double barHeight = level * height;
        bars.append(QRectF(double(i - first) * barPitch, (height - barHeight) / 2, barWidth, barHeight));
    }
    return bars;
}
