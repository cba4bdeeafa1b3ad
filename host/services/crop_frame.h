#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>

// The crop dialog's square frame on the picture, in the picture's pixels; every change keeps it
// square and inside the picture.
class CropFrame : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QRectF rect READ rect NOTIFY changed)
    Q_PROPERTY(QSizeF picture READ picture CONSTANT)

public:
    explicit CropFrame(QSizeF picture, QObject *parent = nullptr);

    QRectF rect() const { return m_rect; }
    QSizeF picture() const { return m_picture; }

    // Dragging the frame.
    Q_INVOKABLE void moveBy(qreal dx, qreal dy);
    // Dragging its lower right corner; the upper left stays where the picture allows.
    Q_INVOKABLE void resizeBy(qreal delta);
    // The mouse wheel: about the frame's centre.
    Q_INVOKABLE void zoom(qreal factor);

signals:
    void changed();

private:
    void setRect(QRectF rect);

    QSizeF m_picture;
    QRectF m_rect;
};
