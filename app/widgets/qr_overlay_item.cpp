/*
 * Paints the scanner overlay: the whole item dimmed except for a rounded square window in the
 * middle, with short marks in the primary color along both edges at each of the window's corners.
 */
#include "widgets/qr_overlay_item.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Each corner mark runs along an edge from this far from the corner to that far.
constexpr qreal markStart = 12;
constexpr qreal markEnd = 24;
constexpr qreal markWidth = 3.5;

} // namespace

QrOverlayItem::QrOverlayItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void QrOverlayItem::paint(QPainter *painter)
{
    // Centred: an item of width 400 with a window side of 240 puts the window's left edge at 80.
    const QRectF window((width() - windowSide) / 2, (height() - windowSide) / 2, windowSide, windowSide);
    QPainterPath dimmed;
    dimmed.addRect(QRectF(0, 0, width(), height()));
    QPainterPath hole;
    hole.addRoundedRect(window, windowRadius, windowRadius);
    painter->setRenderHint(QPainter::Antialiasing);
    // The item rectangle minus the rounded hole, so the camera image shows through the window.
    painter->fillPath(dimmed.subtracted(hole), AppTheme::scannerDim());

    painter->setPen(QPen(AppTheme::primary(), markWidth, Qt::SolidLine, Qt::RoundCap));
    const QPointF corners[] = {window.topLeft(), window.topRight(), window.bottomLeft(),
                               window.bottomRight()};
    for (const QPointF &corner : corners) {
        // Towards the window's inside along both edges.
        const qreal dx = corner.x() < window.center().x() ? 1 : -1;
        const qreal dy = corner.y() < window.center().y() ? 1 : -1;
        painter->drawLine(corner + QPointF(dx * markStart, 0), corner + QPointF(dx * markEnd, 0));
        painter->drawLine(corner + QPointF(0, dy * markStart), corner + QPointF(0, dy * markEnd));
    }
}
