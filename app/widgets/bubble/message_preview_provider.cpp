/*
 * Serves stored previews as blurred images: the Base64 text kept under the requested key is
 * decoded, scaled to the requested box and blurred with blurSigma.
 */
#include "widgets/bubble/message_preview_provider.h"

#include "utils/image_blur.h"
#include "widgets/bubble/message_previews.h"

MessagePreviewProvider::MessagePreviewProvider(const MessagePreviews &previews)
    : QQuickImageProvider(QQuickImageProvider::Image), m_previews(previews)
{}

QImage MessagePreviewProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // An unknown or evicted key gives an empty text, which ends in the transparent pixel below.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(m_previews.text(id));
    QImage image;
    if (!decoded || decoded.decoded.isEmpty() || !image.loadFromData(decoded.decoded)) {
        // Undecodable: a clear pixel, so nothing shows behind the media.
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    } else {
        // Scaling comes before the blur so blurSigma applies in the requested box's pixels; the
        // aspect ratio is not kept.
        if (requestedSize.isValid() && !requestedSize.isEmpty())
            image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        image = gaussianBlurred(image, blurSigma);
    }
    if (size)
        *size = image.size();
    return image;
}
