#pragma once

#include "platform/call_client.h"

// Calls on this desktop: no call client exists here yet, so a room never connects and says so;
// nothing pretends to be a call.
class DesktopCallClient : public CallClient
{
    Q_OBJECT
public:
    static const QString unsupportedText;

    using CallClient::CallClient;

    CallRoom *createRoom() override;
};
