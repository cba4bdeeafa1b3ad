/*
 * Declares the QML painted item that draws a waveform; levels and progress go through setters,
 * while the two colours are written straight to their members.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>

// Draws the bars of a voice message's levels, the played part in the active colour.
class WaveformItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> levels READ levels WRITE setLevels NOTIFY levelsChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor activeColor MEMBER m_activeColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor inactiveColor MEMBER m_inactiveColor NOTIFY colorsChanged)

public:
    explicit WaveformItem(QQuickItem *parent = nullptr);

    QList<double> levels() const { return m_levels; }
    void setLevels(const QList<double> &levels);
    double progress() const { return m_progress; }
    void setProgress(double progress);

    void paint(QPainter *painter) override;

signals:
    void levelsChanged();
    void progressChanged();
    // Both colour properties share this signal. Because they are MEMBER properties, a write emits
    // it only when the value changes, and the constructor repaints on it.
    void colorsChanged();

private:
    QList<double> m_levels;
    double m_progress = 0;
    QColor m_activeColor;
    QColor m_inactiveColor;
};
