/*
 * Paints the live waveform with the shared bar layout, repainting on size and colour changes, but
 * on level changes only when the count of levels differs from the last painted count.
 */
#include "widgets/live_waveform_item.h"

#include "widgets/live_waveform.h"

#include <QPainter>

namespace {

constexpr double cornerRadius = 1.5;
constexpr double emptyLineOpacity = 0.3;

} // namespace

LiveWaveformItem::LiveWaveformItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void LiveWaveformItem::setLevels(const QList<double> &levels)
{
    if (levels == m_levels)
        return;
    m_levels = levels;
    emit levelsChanged();
    // New values of the same count do not repaint; m_paintedCount starts at -1 so the first set
    // always does.
    if (m_levels.size() != m_paintedCount)
        update();
}

void LiveWaveformItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void LiveWaveformItem::paint(QPainter *painter)
{
    m_paintedCount = m_levels.size();
    if (m_levels.isEmpty()) {
        QColor faint = m_color;
        // The line's alpha is the colour's own alpha times 0.3, so a half-transparent colour gives
        // 0.15.
        faint.setAlphaF(float(faint.alphaF() * emptyLineOpacity));
        painter->setPen(QPen(faint, 1));
        painter->drawLine(QLineF(0, height() / 2, width(), height() / 2));
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    for (const QRectF &bar : liveWaveformBars(m_levels, width(), height()))
        painter->drawRoundedRect(bar, cornerRadius, cornerRadius);
}
