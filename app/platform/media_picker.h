#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QStringList>

// Lets the user choose local files: images, videos, audio files or files of any kind.
// Answers the local paths of the chosen files, or an empty list when the user cancels.
class LUMTRA_PLATFORM_EXPORT MediaPicker : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "media_picker";

    enum class Kind { Image, Video, Audio, AnyFile };
    Q_ENUM(Kind)

    using PlatformService::PlatformService;

    // `multiple` lets the user choose several files at once.
    virtual QCoro::Task<QStringList> pick(Kind kind, bool multiple) = 0;
};
