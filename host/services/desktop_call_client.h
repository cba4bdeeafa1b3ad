#pragma once

#include "platform/call_client.h"

// Calls on this desktop: rooms from the call library beside the executable, loaded with the first
// room. Where that library cannot load, a room never connects and says so.
class DesktopCallClient : public CallClient
{
    Q_OBJECT
public:
    static const QString unsupportedText;

    using CallClient::CallClient;

    CallRoom *createRoom() override;
};
