/*
 * A QML item that paints the bars from waveformBars for its levels and progress, and repaints
 * whenever the levels, progress, colours or its size change.
 */
#include "widgets/bubble/waveform_item.h"

#include "widgets/bubble/waveform.h"

#include <QPainter>

WaveformItem::WaveformItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &WaveformItem::colorsChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void WaveformItem::setLevels(const QList<double> &levels)
{
    if (levels == m_levels)
        return;
    m_levels = levels;
    emit levelsChanged();
    update();
}

void WaveformItem::setProgress(double progress)
{
    // Adding 1 moves both values off zero, where qFuzzyCompare does not match; an equal value
    // returns without a signal or a repaint.
    if (qFuzzyCompare(progress + 1, m_progress + 1))
        return;
    m_progress = progress;
    emit progressChanged();
    update();
}

void WaveformItem::paint(QPainter *painter)
{
    constexpr double cornerRadius = 1.5;
    // Many bars in a narrow view run past its right edge: they are cut there.
    painter->setClipRect(QRectF(0, 0, width(), height()));
    painter->setPen(Qt::NoPen);
    // The bars are recomputed from the current size on each paint, so a resize needs only
    // update().
    for (const WaveformBar &bar : waveformBars(m_levels, m_progress, width(), height())) {
        painter->setBrush(bar.active ? m_activeColor : m_inactiveColor);
        painter->drawRoundedRect(bar.rect, cornerRadius, cornerRadius);
    }
}
