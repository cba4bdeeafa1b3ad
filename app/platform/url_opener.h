#pragma once

#include "platform/platform_service.h"

#include <QUrl>

// Opens web addresses in the browser and local files with their default application.
class LUMTRA_PLATFORM_EXPORT UrlOpener : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "url_opener";

    using PlatformService::PlatformService;

    virtual bool openUrl(const QUrl &url) = 0;
};
