/*
 * Loads an image from its source URL asynchronously and paints it cropped into a circle or rounded
 * rectangle. A change of source or source size, and component completion, each call reload. reload
 * bumps a generation counter, clears the picture and starts load. load drops any result whose
 * generation is no longer current, so only the latest request is shown. Status moves from Null or
 * Loading to Ready or Error and emits only on a change.
 */
#include "widgets/round_image.h"

#include "widgets/image_fetch.h"

#include <QPainter>
#include <QPointer>

RoundImage::RoundImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    reload();
}

void RoundImage::setSourceSize(const QSizeF &size)
{
    if (size == m_sourceSize)
        return;
    m_sourceSize = size;
    emit sourceSizeChanged();
    reload();
}

void RoundImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    reload();
}

void RoundImage::reload()
{
    // Setters run during QML creation before completion; waiting means a single fetch starts with
    // both values set.
    if (!isComponentComplete())
        return;
    ++m_generation;
    m_image = {};
    update();
    if (m_source.isEmpty()) {
        setStatus(Status::Null);
        return;
    }
    setStatus(Status::Loading);
    load(m_generation, m_source, m_sourceSize.toSize());
}

QCoro::Task<> RoundImage::load(quint64 generation, QUrl source, QSize size)
{
    QPointer<RoundImage> self(this);
    const FetchedImage fetched = co_await fetchImage(qmlEngine(this), std::move(source), size);
    // A stale fetch ends silently: after two source changes, the first result carries generation 1
    // while m_generation is 2.
    if (!self || generation != m_generation)
        co_return;
    if (fetched.image.isNull()) {
        setStatus(Status::Error);
        emit failed(fetched.error);
        co_return;
    }
    m_image = fetched.image;
    setStatus(Status::Ready);
    update();
}

void RoundImage::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void RoundImage::paint(QPainter *painter)
{
    const QRectF target = boundingRect();
    if (m_image.isNull() || target.isEmpty())
        return;
    // The middle of the picture in the item's proportions: scaled to cover, cut at the sides.
    const QSizeF covered = target.size().scaled(m_image.size(), Qt::KeepAspectRatio);
    const QRectF cut((m_image.width() - covered.width()) / 2, (m_image.height() - covered.height()) / 2,
                     covered.width(), covered.height());
    // Filled as a brush rather than clipped, so the circle's edge is smoothed.
    QTransform toTarget;
    toTarget.translate(target.x(), target.y());
    // Maps the cut onto the item; the scale is 0.5 both ways in the example.
    toTarget.scale(target.width() / cut.width(), target.height() / cut.height());
    toTarget.translate(-cut.x(), -cut.y());
    QBrush picture(m_image);
    picture.setTransform(toTarget);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(picture);
    // A negative radius draws an ellipse, which is a circle on a square item.
    if (m_cornerRadius < 0)
        painter->drawEllipse(target);
    else
        painter->drawRoundedRect(target, m_cornerRadius, m_cornerRadius);
}

void RoundImage::setCornerRadius(qreal radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}
