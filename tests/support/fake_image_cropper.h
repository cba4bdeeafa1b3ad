#pragma once

#include "platform/image_cropper.h"

#include <QStringList>

// A cropper that answers at once: with a small JPEG written to the target, or cancelled.
class FakeImageCropper : public ImageCropper
{
    Q_OBJECT
public:
    using ImageCropper::ImageCropper;

    QCoro::Task<bool> crop(QString imagePath, QString targetPath) override;

    bool cancels = false;
    // Every picture asked for.
    QStringList requests;
};
