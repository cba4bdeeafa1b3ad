#pragma once

#include <QCoroTask>
#include <QImage>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QUrl>

// A picture cut to the circle that fills the item, or to a rounded rectangle with a
// `cornerRadius`, scaled to cover it. It loads `source` once
// per address, as `Image` would (image providers, the engine's network cache), decoded to cover
// `sourceSize`; a failure is reported once, with its reason, and not retried.
class RoundImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // Whole pixels; fractions are rounded.
    Q_PROPERTY(QSizeF sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceSizeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // Negative (the default): a circle.
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit RoundImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QSizeF sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSizeF &size);
    Status status() const { return m_status; }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void sourceSizeChanged();
    void statusChanged();
    void cornerRadiusChanged();
    // Loading `source` failed for `error`.
    void failed(const QString &error);

protected:
    void componentComplete() override;

private:
    void reload();
    QCoro::Task<> load(quint64 generation, QUrl source, QSize size);
    void setStatus(Status status);

    QUrl m_source;
    QSizeF m_sourceSize;
    Status m_status = Status::Null;
    qreal m_cornerRadius = -1;
    QImage m_image;
    // A newer load makes an older answer stale.
    quint64 m_generation = 0;
};
