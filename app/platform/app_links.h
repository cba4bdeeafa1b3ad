#pragma once

#include "platform/platform_service.h"

#include <QString>

#include <optional>

// Links that open the application: the one it was started with, and each one that arrives
// while it runs (`linkReceived`).
class LUMTRA_PLATFORM_EXPORT AppLinks : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "app_links";

    using PlatformService::PlatformService;

    virtual std::optional<QString> initialLink() const = 0;

signals:
    void linkReceived(const QString &link);
};
