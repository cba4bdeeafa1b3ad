/*
 * Paints the check-in ring: a faint track circle, then an arc whose length is the clamped fill
 * fraction.
 */
#include "widgets/fill_arc_item.h"

#include <QPainter>

#include <algorithm>

FillArcItem::FillArcItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void FillArcItem::setFill(double fill)
{
    fill = std::clamp(fill, 0.0, 1.0);
    // Adding 1 to both sides lets qFuzzyCompare work near zero, where it would treat tiny values
    // as unequal to 0.
    if (qFuzzyCompare(fill + 1, m_fill + 1))
        return;
    m_fill = fill;
    emit fillChanged();
    update();
}

void FillArcItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void FillArcItem::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    // The 2 px inset keeps the 2.5 px stroke inside the item; a side of 4 px or less leaves
    // nothing to draw.
    const double radius = side / 2 - 2;
    if (radius <= 0)
        return;
    const QRectF circle(width() / 2 - radius, height() / 2 - radius, 2 * radius, 2 * radius);
    painter->setRenderHint(QPainter::Antialiasing);
    QColor faint = m_color;
    faint.setAlphaF(0.15f);
    painter->setPen(QPen(faint, strokeWidth));
    painter->drawEllipse(circle);
    if (m_fill <= 0)
        return;
    painter->setPen(QPen(m_color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise in sixteenths of a degree: start at the top, run clockwise.
    painter->drawArc(circle, 90 * 16, -int(std::lround(m_fill * 360 * 16)));
}
