#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QString>

// Lets the user cut a square out of a picture.
class LUMTRA_PLATFORM_EXPORT ImageCropper : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "image_cropper";

    using PlatformService::PlatformService;

    // Writes the chosen square of the picture at `imagePath` as a JPEG to `targetPath`, which the
    // caller reserved; false when the user cancels or the picture cannot be read or written.
    virtual QCoro::Task<bool> crop(QString imagePath, QString targetPath) = 0;
};
