#pragma once

#include <QList>
#include <QRectF>

// The bars of a running recording in a view of `width` × `height`: the last floor(width / 4)
// levels, level k as a bar from x = 4k, 2.5 px wide, its level (kept within 0.05..1) times the
// height high and centred vertically. The waveform grows from the left and, once full, moves on
// with the newest level at the right end.
QList<QRectF> liveWaveformBars(const QList<double> &levels, double width, double height);
