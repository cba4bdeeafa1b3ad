#pragma once

#include "platform/platform_service.h"

// Whether the machine has a network, and news when that changes.
class LUMTRA_PLATFORM_EXPORT Connectivity : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "connectivity";

    using PlatformService::PlatformService;

    virtual bool isOnline() const = 0;

signals:
    void onlineChanged(bool online);
};
