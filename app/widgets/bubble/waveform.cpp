/*
 * Turns a voice message's waveform text into levels, and turns levels into bar rectangles for
 * drawing.
 */
#include "widgets/bubble/waveform.h"

#include "utils/json_fields.h"

#include <QJsonArray>

#include <algorithm>

QList<double> parseWaveform(const std::optional<QString> &json)
{
    if (!json || json->isEmpty() || *json == QLatin1StringView("[]"))
        return {};
    const std::optional<QJsonValue> value = parseJsonText(json->toUtf8());
    if (!value || !value->isArray())
        return {};
    QList<double> levels;
    for (const QJsonValue &element : value->toArray()) {
        // One non-number discards the whole list rather than being skipped; numbers are clamped,
        // so [0.2, 1.4, -0.1] gives 0.2, 1.0, 0.0.
        if (!element.isDouble())
            return {};
        levels.append(std::clamp(element.toDouble(), 0.0, 1.0));
    }
    return levels;
}

QList<WaveformBar> waveformBars(const QList<double> &levels, double progress, double width, double height)
{
    QList<WaveformBar> bars;
    const qsizetype count = levels.size();
    if (count == 0)
        return bars;
    const double gap = count <= 60 ? 1.5 : 1.0;
    // With width 200 and 40 bars the gap is 1.5 and each bar is (200 − 39 × 1.5) / 40 ≈ 3.54 px.
    // When the clamp lifts the width to 1, the bars can run past the given width.
    const double barWidth = std::clamp((width - double(count - 1) * gap) / double(count), 1.0, 6.0);
    for (qsizetype i = 0; i < count; ++i) {
        const double barHeight = std::clamp(levels[i], 0.05, 1.0) * height;
        const QRectF rect(double(i) * (barWidth + gap), (height - barHeight) / 2, barWidth, barHeight);
        bars.append({rect, double(i) / double(count) < progress});
    }
    return bars;
}
