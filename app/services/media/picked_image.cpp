/*
 * formatToShrink reads only the header (format and size) to choose a format; writeShrunk decodes
 * the whole picture, scales it and saves it in the format it is given.
 */
#include "services/media/picked_image.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace PickedImage {

QByteArray formatToShrink(const QString &path)
{
    QImageReader reader(path);
    const QByteArray format = reader.format().toLower();
    const QSize size = reader.size();
    if (format.isEmpty() || !size.isValid())
        return {};
    // Both sides must fit: 1600 x 900 is used as it is, 1601 x 900 gets a copy.
    if (size.width() <= maxSide && size.height() <= maxSide)
        return {};
    static const QList<QByteArray> keptWhole{"gif", "webp", "heic", "heif"};
    // Animated or newer formats stay whole, and a format Qt cannot write gets no copy.
    if (keptWhole.contains(format) || !QImageWriter::supportedImageFormats().contains(format))
        return {};
    return format;
}

bool writeShrunk(const QString &source, const QString &target, const QByteArray &format)
{
    QImageReader reader(source);
    // The copy carries no orientation tag, so the camera's rotation is applied to the pixels.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    // Fits inside the square and keeps proportions: 4000 x 3000 becomes 1600 x 1200.
    const QImage fitted = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // QSaveFile replaces `target` only on commit, so a failed write leaves no partial file there.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (format == "jpeg" || format == "jpg")
        writer.setQuality(jpegQuality);
    // commit runs only after a successful write; otherwise the save file is dropped uncommitted.
    return writer.write(fitted) && file.commit();
}

} // namespace PickedImage
