#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QQuickImageResponse>

#include <atomic>

class AvatarImageCache;

// One avatar being loaded for a QML view. It lives on the cache's thread; the image loader only
// calls `cancel()` and, once `finished()` was emitted, reads the result.
class AvatarImageResponse : public QQuickImageResponse
{
    Q_OBJECT
public:
    AvatarImageResponse(QString url, QSize requestedSize, AvatarImageCache *cache);

    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return m_error; }
    void cancel() override { m_cancelled = true; }

private:
    QCoro::Task<> load();
    void finish(QImage image, QString error);

    QString m_url;
    QSize m_requestedSize;
    QPointer<AvatarImageCache> m_cache;
    QImage m_image;
    QString m_error;
    std::atomic_bool m_cancelled = false;
};
