#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The levels of a voice message, each 0..1; empty when the text is absent, "[]", or anything but a
// JSON list of numbers.
QList<double> parseWaveform(const std::optional<QString> &json);

struct WaveformBar
{
    QRectF rect;
    // Already played.
    bool active = false;
};

// The bars for `levels` in a view of `width` × `height` with `progress` (0..1) played: 1.5 px
// apart up to 60 bars, 1 px beyond; each 1..6 px wide, at least 5 % high, centred vertically.
QList<WaveformBar> waveformBars(const QList<double> &levels, double progress, double width, double height);
