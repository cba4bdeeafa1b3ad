/*
 * Holds the crop frame and sends each gesture through CropGeometry, so every rect it stores is
 * square and inside the picture. changed fires only when the rect really moves.
 */
#include "services/crop_frame.h"

#include "services/crop_geometry.h"

CropFrame::CropFrame(QSizeF picture, QObject *parent)
    : QObject(parent), m_picture(picture), m_rect(CropGeometry::initialFrame(picture))
{}

void CropFrame::moveBy(qreal dx, qreal dy)
{
    setRect(CropGeometry::fitted(m_rect.translated(dx, dy), m_picture));
}

void CropFrame::resizeBy(qreal delta)
{
    // Example: a 100-pixel frame grown by 20 becomes 120 from the same corner, and fitted shifts
    // it back if it would overhang.
    const qreal side = m_rect.width() + delta;
    setRect(CropGeometry::fitted(QRectF(m_rect.topLeft(), QSizeF(side, side)), m_picture));
}

void CropFrame::zoom(qreal factor)
{
    setRect(CropGeometry::zoomed(m_rect, factor, m_picture));
}

void CropFrame::setRect(QRectF rect)
{
    // Dragging against an edge yields the same rect, so no signal is sent.
    if (rect == m_rect)
        return;
    m_rect = rect;
    emit changed();
}
