#include "utils/image_decoding.h"

#include <QImageReader>

#include <algorithm>

// Sets a scaled decode size on the reader before reading, so a large picture is decoded straight
// at the smaller size.
QImage readImageCovering(QImageReader &reader, QSize box)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (box.width() > 0 || box.height() > 0)) {
        QSize target = box;
        if (target.width() <= 0)
            target.setWidth(size.width() * target.height() / std::max(1, size.height()));
        if (target.height() <= 0)
            target.setHeight(size.height() * target.width() / std::max(1, size.width()));
        const QSize scaled = size.scaled(target, Qt::KeepAspectRatioByExpanding);
        // Only shrinking is applied, so a picture already smaller than the box is read at its own
        // size.
        if (scaled.width() < size.width())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}
