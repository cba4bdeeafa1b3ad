/*
 * Encodes an image as PNG into a byte array through an in-memory buffer.
 */
#include "utils/png_bytes.h"

#include <QBuffer>

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
