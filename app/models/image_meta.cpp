#include "models/image_meta.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

ImageMeta ImageMeta::fromFile(const QString &path)
{
    // The decoder reads the file as it needs it; the file is never held in memory whole.
    QImageReader reader(path);
    // Width and height as viewers show the picture, with the camera's orientation applied.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};

    const QImage small = image.width() > previewMaxWidth
                             ? image.scaledToWidth(previewMaxWidth, Qt::SmoothTransformation)
                             : image;
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!small.save(&out, "JPEG", previewQuality))
        return {};
    return {image.width(), image.height(), QString::fromLatin1(jpeg.toBase64())};
}
