#pragma once

#include "platform/call_room.h"
#include "platform/platform_service.h"

// Voice and video calls: rooms on the call server, entered with a token from the app server.
class LUMTRA_PLATFORM_EXPORT CallClient : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "call_client";

    using PlatformService::PlatformService;

    // A new room with default options; the caller owns it and deletes it after `release`.
    virtual CallRoom *createRoom() = 0;
};
