/*
 * Logs each requested image; unless `cancels` is set, saves a 16 by 16 red JPEG at the target and
 * reports whether saving worked.
 */
#include "fake_image_cropper.h"

#include <QColor>
#include <QImage>

QCoro::Task<bool> FakeImageCropper::crop(QString imagePath, QString targetPath)
{
    requests.append(imagePath);
    if (cancels)
        co_return false;
    QImage square(16, 16, QImage::Format_RGB32);
    square.fill(QColor(200, 0, 0));
    co_return square.save(targetPath, "JPEG", 85);
}
