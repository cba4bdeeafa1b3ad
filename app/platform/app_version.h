/*
 * Declares the platform service that reports the application's version name and build number.
 */
#pragma once

#include "platform/platform_service.h"

#include <QString>

class LUMTRA_PLATFORM_EXPORT AppVersion : public PlatformService
{
    Q_OBJECT
public:
    // The name the registry's lookup uses to hand this service out.
    static constexpr const char *serviceName = "app_version";

    using PlatformService::PlatformService;

    // Empty when the version cannot be read.
    virtual QString versionName() const = 0;
    virtual QString buildNumber() const = 0;
};
