#pragma once

#include "platform/platform_service.h"

#include <QUrl>

#include <functional>

// Opens web addresses in the browser and local files with their default application.
class LUMTRA_PLATFORM_EXPORT UrlOpener : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "url_opener";

    using PlatformService::PlatformService;

    // False when no opener could be started. `failed` (may be empty) runs later, from the event
    // loop, when the opener that was started ends with an error, as when it finds no browser.
    virtual bool openUrl(const QUrl &url, std::function<void()> failed) = 0;
};
