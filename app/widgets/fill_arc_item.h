#pragma once

#include <QColor>
#include <QQuickPaintedItem>

// The ring of a drink check-in: a faint full circle and, over it, an arc from the top,
// clockwise, over `fill` of the turn. Repaints only when `fill` or `color` change.
class FillArcItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FillArc)
    Q_PROPERTY(double fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    static constexpr double strokeWidth = 2.5;

    explicit FillArcItem(QQuickItem *parent = nullptr);

    double fill() const { return m_fill; }
    void setFill(double fill);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void fillChanged();
    void colorChanged();

private:
    double m_fill = 0;
    QColor m_color;
};
