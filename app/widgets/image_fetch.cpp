/*
 * Fetches a picture for C++ code, choosing between an engine's image provider and its network
 * manager by the URL scheme. Both paths return a FetchedImage that carries either a non-null image
 * or a German error text. Network bytes are decoded on the thread pool after the reply has been
 * let go.
 */
#include "widgets/image_fetch.h"

#include "api/owned_reply.h"
#include "api/reply_end.h"
#include "utils/image_decoding.h"
#include "utils/signal_awaiter.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QtConcurrentRun>

#include <memory>

namespace {

// Brings a provider's answer, which may come from another thread, back to this one.
class ResponseDone : public QObject
{
    Q_OBJECT
signals:
    void done();
};

FetchedImage failure(QString error)
{
    return {.image = {}, .error = std::move(error)};
}

QCoro::Task<FetchedImage> fromProvider(QQmlEngine *engine, QUrl source, QSize size)
{
    auto *provider = dynamic_cast<QQuickAsyncImageProvider *>(engine->imageProvider(source.host()));
    if (!provider)
        co_return failure(QStringLiteral("Kein Bildanbieter \"%1\"").arg(source.host()));
    QQuickImageResponse *response =
        provider->requestImageResponse(source.path(QUrl::FullyEncoded).mid(1), size);
    // The response is handed to deleteLater on every exit, including the error returns below.
    const std::unique_ptr<QQuickImageResponse, void (*)(QQuickImageResponse *)> owned(
        response, [](QQuickImageResponse *answer) { answer->deleteLater(); });
    ResponseDone done;
    QObject::connect(response, &QQuickImageResponse::finished, &done, &ResponseDone::done);
    co_await awaitSignal(&done, &ResponseDone::done);
    if (!response->errorString().isEmpty())
        co_return failure(response->errorString());
    const std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    const QImage image = texture ? texture->image() : QImage();
    if (image.isNull())
        co_return failure(QStringLiteral("Leeres Bild"));
    co_return FetchedImage{.image = image, .error = {}};
}

QCoro::Task<FetchedImage> fromNetwork(QQmlEngine *engine, QUrl source, QSize size)
{
    OwnedReply reply(engine->networkAccessManager()->get(QNetworkRequest(source)));
    const QPointer<QNetworkReply> alive(reply.get());
    co_await ReplyEnd(reply.get());
    // A reply its manager already deleted must not be deleted again by OwnedReply, so ownership is
    // released unused.
    if (!alive) {
        // The engine's manager went and deleted it.
        (void)reply.release();
        co_return failure(QStringLiteral("Bildabruf abgebrochen: %1").arg(source.toString()));
    }
    if (reply->error() != QNetworkReply::NoError)
        co_return failure(reply->errorString());
    QByteArray bytes = reply->readAll();
    // The engine's manager owns the reply and may go with its view while the picture decodes.
    reply.reset();
    // The bytes are moved into the task, so decoding works on its own copy without the reply.
    QFuture<QImage> decoding = QtConcurrent::run([bytes = std::move(bytes), size] {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        return readImageCovering(reader, size);
    });
    const QImage image = co_await decoding;
    if (image.isNull())
        co_return failure(QStringLiteral("Kein lesbares Bild: %1").arg(source.toString()));
    co_return FetchedImage{.image = image, .error = {}};
}

} // namespace

QCoro::Task<FetchedImage> fetchImage(QQmlEngine *engine, QUrl source, QSize size)
{
    if (!engine)
        co_return failure(QStringLiteral("Keine QML-Umgebung"));
    // Only the image scheme goes to a provider; every other scheme goes through the network
    // manager.
    if (source.scheme() == QLatin1StringView("image"))
        co_return co_await fromProvider(engine, std::move(source), size);
    co_return co_await fromNetwork(engine, std::move(source), size);
}

#include "image_fetch.moc"
