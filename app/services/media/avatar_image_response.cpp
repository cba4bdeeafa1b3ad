#include "services/media/avatar_image_response.h"

#include "services/media/avatar_image_cache.h"
#include "utils/image_decoding.h"

#include <QCoroFuture>
#include <QImageReader>
#include <QQuickTextureFactory>
#include <QtConcurrentRun>

namespace {

QImage readImage(const QString &path, const QSize &requested)
{
    // A round avatar crops its picture.
    QImageReader reader(path);
    return readImageCovering(reader, requested);
}

} // namespace

AvatarImageResponse::AvatarImageResponse(QString url, QSize requestedSize, AvatarImageCache *cache)
    : m_url(std::move(url)), m_requestedSize(requestedSize), m_cache(cache)
{
    if (!cache) {
        finish({}, QStringLiteral("Kein Avatar-Cache"));
        return;
    }
    // The cache and its network access belong to their own thread; the loading runs there.
    moveToThread(cache->thread());
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

QQuickTextureFactory *AvatarImageResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

QCoro::Task<> AvatarImageResponse::load()
{
    QPointer<AvatarImageResponse> self(this);
    if (m_cancelled || !m_cache) {
        finish({}, QStringLiteral("abgebrochen"));
        co_return;
    }
    const std::optional<QString> path = co_await m_cache->file(m_url);
    if (!self)
        co_return;
    if (!path) {
        finish({}, QStringLiteral("Avatar nicht ladbar: %1").arg(m_url));
        co_return;
    }
    // Each future is named, then awaited: g++ 12 destroys a lambda inside a co_await expression twice.
    QFuture<QImage> reading =
        QtConcurrent::run([file = *path, size = m_requestedSize] { return readImage(file, size); });
    const QImage image = co_await reading;
    if (!self)
        co_return;
    if (image.isNull()) {
        // A broken file must not stay: the next showing downloads it again.
        if (m_cache)
            co_await m_cache->removeFile(m_url);
        if (!self)
            co_return;
        finish({}, QStringLiteral("Avatar nicht lesbar: %1").arg(m_url));
        co_return;
    }
    finish(image, {});
}

void AvatarImageResponse::finish(QImage image, QString error)
{
    m_image = std::move(image);
    m_error = std::move(error);
    emit finished();
}
