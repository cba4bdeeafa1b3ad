/*
 * Builds the voice message body: levels are reduced to at most 100 means, each clamped to 0..1,
 * rounded to hundredths, written with one or two decimals, and joined into a JSON array.
 */
#include "utils/voice_waveform_body.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype maxLevels = 100;

// Hundredths, halves away from zero; outside 0..1 (or not a number) is out of the body's range.
qint64 hundredths(double level)
{
    if (!std::isfinite(level))
        return 0;
    // llround rounds halves away from zero: 0.125 gives 12.5, which becomes 13.
    return std::llround(std::clamp(level, 0.0, 1.0) * 100);
}

QString written(qint64 hundredthsValue)
{
    const qint64 whole = hundredthsValue / 100;
    const qint64 fraction = hundredthsValue % 100;
    if (fraction == 0)
        return QStringLiteral("%1.0").arg(whole);
    // A trailing zero is dropped: 50 gives "0.5", 5 gives "0.05", 100 gives "1.0".
    if (fraction % 10 == 0)
        return QStringLiteral("%1.%2").arg(whole).arg(fraction / 10);
    return QStringLiteral("%1.%2").arg(whole).arg(fraction, 2, 10, QLatin1Char('0'));
}

QList<double> downsampled(const QList<double> &levels)
{
    const qsizetype count = levels.size();
    if (count <= maxLevels)
        return levels;
    const double step = double(count) / double(maxLevels);
    QList<double> means;
    means.reserve(maxLevels);
    for (qsizetype i = 0; i < maxLevels; ++i) {
        // Each range is widened outward to whole indices: 150 levels give step 1.5, so mean 0
        // covers indices 0..1 and mean 1 covers 1..2, sharing index 1.
        const auto begin = qsizetype(std::floor(double(i) * step));
        const qsizetype end = std::min(qsizetype(std::ceil(double(i + 1) * step)), count);
        double sum = 0;
        for (qsizetype k = begin; k < end; ++k)
            sum += levels[k];
        means.append(sum / double(end - begin));
    }
    return means;
}

} // namespace

QString voiceWaveformBody(const QList<double> &levels)
{
    QStringList numbers;
    for (const double level : downsampled(levels))
        numbers.append(written(hundredths(level)));
    return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}
