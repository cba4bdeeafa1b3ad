#pragma once

#include <QPointer>
#include <QQuickAsyncImageProvider>

class AvatarImageCache;

// Lets QML views show avatars through the avatar image cache: the source
// "image://avatars/" + encodeURIComponent(url) loads the cached file, downloading it first when
// needed. A picture that cannot be loaded leaves the cache, so the next showing downloads it
// again.
class AvatarImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char *providerId = "avatars";

    explicit AvatarImageProvider(AvatarImageCache &cache);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    QPointer<AvatarImageCache> m_cache;
};
