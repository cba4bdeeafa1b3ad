#pragma once

#include "platform/platform_service.h"

#include <QString>

// Where the application may keep files. Every folder exists when it is handed out.
class LUMTRA_PLATFORM_EXPORT AppFolders : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "app_folders";

    using PlatformService::PlatformService;

    virtual QString documentsFolder() const = 0;
    virtual QString temporaryFolder() const = 0;
    // Databases and caches live here, independent of the working directory.
    virtual QString dataFolder() const = 0;
};
