#pragma once

#include "test_server.h"

#include <QJsonObject>
#include <QSize>
#include <QString>

// The app-server double and the call-server double beside it, as a test that calls for real needs
// them: room tokens come from the app server's token route, rooms live on the call server, which
// the app server also passes its call paths on to.
class CallServers
{
public:
    // Test: the tests' seed, rooms as the test scripts them. Demo: as `scripts/run` starts them,
    // the demo seed, a scripted participant answering every call and voice lists that follow the
    // call server's rooms.
    enum class Mode { Test, Demo };

    // False with `errorText()` when either did not come up.
    bool start(Mode mode = Mode::Test);
    QString errorText() const { return m_error; }

    // The call server's address as the program knows it, ending in "/rtc".
    QString callServerUrl() const;
    // The room token of a chat for a signed-in member, from the app server's token route; empty
    // when the route refused.
    QString roomToken(const QString &chatId, const QString &sessionToken);

    // The call server's rooms, their participants and tracks with the RTP that arrived.
    QJsonObject callState();
    // The scripted participant with a tone and, when `video`, a test picture (of `picture`'s size
    // when given, else 640 × 480; 20 frames per second).
    void addScriptedParticipant(const QString &room, const QString &identity, const QString &name, bool video,
                                QSize picture = {});
    void scriptedMute(const QString &room, const QString &identity, bool muted);
    // The call server asks the client `identity` to mute or unmute its tracks of `kind`; how many
    // tracks it asked about.
    int requestTrackMute(const QString &room, const QString &identity, const QString &kind, bool muted);
    void scriptedSpeaking(const QString &room, const QString &identity, bool speaking);
    void scriptedLeave(const QString &room, const QString &identity);
    void endRoom(const QString &room);
    // The next signalling connection is refused as with a bad token.
    void refuseNextJoin();
    // RTP that arrived from `identity`'s tracks of that kind ("audio", "video"): packets, or with
    // `payloadBytes` their payload's bytes (a muted microphone sends silence, a live one more).
    int rtpFrom(const QString &room, const QString &identity, const QString &kind, bool payloadBytes = false);

    TestServer app;
    TestServer calls{TestServer::Double::CallServer};

private:
    QString m_error;
};
