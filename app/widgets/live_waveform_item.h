#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>

// The waveform of a running recording: a bar per level (`liveWaveformBars`), or a faint line
// across the middle before the first level. Repaints only when the number of levels changed.
class LiveWaveformItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> levels READ levels WRITE setLevels NOTIFY levelsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit LiveWaveformItem(QQuickItem *parent = nullptr);

    QList<double> levels() const { return m_levels; }
    void setLevels(const QList<double> &levels);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void levelsChanged();
    void colorChanged();

private:
    QList<double> m_levels;
    QColor m_color;
    // How many levels the last painting drew.
    qsizetype m_paintedCount = -1;
};
