#pragma once

#include "platform/platform_service.h"

#include <QString>

#include <optional>

// Links that open the application: the one it was started with, handed out once, and each one
// that arrives while it runs (`linkReceived`).
class LUMTRA_PLATFORM_EXPORT AppLinks : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "app_links";

    using PlatformService::PlatformService;

    // The start link the first time; nothing afterwards, so a sign-in link (a one-time code) is
    // not used again when a page that reads it opens a second time.
    virtual std::optional<QString> takeInitialLink() = 0;

signals:
    void linkReceived(const QString &link);
};
