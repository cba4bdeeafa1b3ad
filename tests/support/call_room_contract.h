#pragma once

#include "platform/call_client.h"

#include <functional>

// What every call client must keep, checked on whichever client a test hands in: the fake now, a
// real client against a real call server later. Each check fails the running test on a breach.
struct CallRoomContract
{
    CallClient &client;
    QString serverUrl;
    // Valid for a room in which `presentIdentity` is already present.
    QString token;
    QString presentIdentity;
    // Makes the next connect fail (a refused token, an unreachable server).
    std::function<void()> makeConnectsFail;

    void connectResolvesWithParticipantsPresent() const;
    void disconnectedArrivesQueued() const;
    void releaseIsIdempotent() const;
    void failureTextsHoldNoSecrets() const;
};
