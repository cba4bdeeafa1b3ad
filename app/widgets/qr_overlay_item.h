#pragma once

#include <QQuickPaintedItem>

// The QR scanner's frame over the camera picture: everything dimmed but a centred square window
// with rounded corners, whose corners are marked with short accent strokes.
class QrOverlayItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr qreal windowSide = 240;
    static constexpr qreal windowRadius = 12;

    explicit QrOverlayItem(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;
};
