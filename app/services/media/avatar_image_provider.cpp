/*
 * Turns each QML image request into an AvatarImageResponse, decoding the percent-encoded id back
 * to the avatar URL; the cache pointer may already be null.
 */
#include "services/media/avatar_image_provider.h"

#include "services/media/avatar_image_cache.h"
#include "services/media/avatar_image_response.h"

#include <QUrl>

AvatarImageProvider::AvatarImageProvider(AvatarImageCache &cache) : m_cache(&cache) {}

QQuickImageResponse *AvatarImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new AvatarImageResponse(QUrl::fromPercentEncoding(id.toUtf8()), requestedSize, m_cache.data());
}
