#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QStringList>

// Runs FFmpeg on local files, one run after the other and away from the UI thread.
class LUMTRA_PLATFORM_EXPORT Transcoder : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "transcoder";

    using PlatformService::PlatformService;

    // `arguments` are FFmpeg's arguments after the program name, each passed as it is (no shell).
    // True when FFmpeg ran and ended with exit code 0; a missing program, a crash or any other
    // exit code give false.
    virtual QCoro::Task<bool> transcode(QStringList arguments) = 0;
};
