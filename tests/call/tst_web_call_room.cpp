/*
 * Runs the desktop client's call rooms against a call-server double. Before each test the server
 * is reset and a scripted participant is added; joinedRoom then connects a fresh room with the
 * token fetched once in initTestCase. The shared contract tests get the same client, server
 * address, token and a hook that refuses the next join, while the tests here drive the scripted
 * participant through the server and wait for the matching room signals. Every room is released
 * before it is deleted, which OwnedRoom does on scope exit. The web engine set-up runs before the
 * application exists.
 */
#include "call_room_contract.h"
#include "call_servers.h"
#include "services/desktop_call_client.h"
#include "web_engine_setup.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {

// The chat every room here joins; the scripted participant is added to it and its token is issued
// for it.
const QString chatOi = QStringLiteral("chat-oi");
// Identity of the scripted participant, and the identity the contract expects to find as a remote
// member.
const QString bernd = QStringLiteral("b1e7d2c4-5a6f-4e3d-9c8b-7a6f5e4d3c2b");
// Identity the local participant must report after joining with aliceSession's token.
const QString alice = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");
const QString aliceSession = QStringLiteral("test-token-alice");

// Release comes before delete, the same order used wherever a room is dropped, so a room never
// goes without being released.
struct RoomDeleter
{
    void operator()(CallRoom *room) const
    {
        room->release();
        delete room;
    }
};
using OwnedRoom = std::unique_ptr<CallRoom, RoomDeleter>;

// Searches the remote participants for identity and copies a match into the caller's copy,
// returning a pointer to it; the pointer stays valid as long as copy does. Returns nullptr when
// nobody matches, which the leave test relies on.
const CallParticipant *remoteNamed(const CallRoom &room, const QString &identity, CallParticipant &copy)
{
    for (const CallParticipant &participant : room.remoteParticipants()) {
        if (participant.identity == identity) {
            copy = participant;
            return &copy;
        }
    }
    return nullptr;
}

} // namespace

// The call rooms in their web page against the call-server double: the call-room contract, the
// failures a member sees, and media and events with a scripted participant.
class TestWebCallRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // These four run the shared call-room contract against this client; the contract is rebuilt
    // for each test.
    void connectResolvesWithParticipantsPresent() { contract().connectResolvesWithParticipantsPresent(); }
    void disconnectedArrivesQueued() { contract().disconnectedArrivesQueued(); }
    void releaseIsIdempotent() { contract().releaseIsIdempotent(); }
    void failureTextsHoldNoSecrets() { contract().failureTextsHoldNoSecrets(); }
    void failedConnectSaysWhy_data();
    void failedConnectSaysWhy();
    void mediaFlowsBothWays();
    void scriptedParticipantReachesTheEvents();
    void serverEndingTheRoomDisconnects();
    void remoteVideoReachesTheSinkFitted_data();
    void remoteVideoReachesTheSinkFitted();

private:
    // The last argument lets the contract make the server double refuse the next join when it
    // needs a failed connect.
    CallRoomContract contract()
    {
        return {m_client, m_servers.callServerUrl(), m_token, bernd, [this] { m_servers.refuseNextJoin(); }};
    }
    OwnedRoom joinedRoom();

    CallServers m_servers;
    DesktopCallClient m_client;
    QString m_token;
};

void TestWebCallRoom::initTestCase()
{
    QVERIFY2(m_servers.start(), qPrintable(m_servers.errorText()));
    // Fetched once for the whole run; every join in these tests reuses it.
    m_token = m_servers.roomToken(chatOi, aliceSession);
    QVERIFY(!m_token.isEmpty());
}

void TestWebCallRoom::init()
{
    // Clears state a previous test left on the call server, such as an ended room or a participant
    // that left.
    m_servers.calls.control("POST", QStringLiteral("/__call/reset"), QJsonObject{});
    // Each test starts with the scripted participant already in the room, so a join finds it
    // present.
    m_servers.addScriptedParticipant(chatOi, bernd, QStringLiteral("Bernd"), true);
}

// Returns null when the join fails, logging the error text, so callers check with QVERIFY(room)
// rather than crash.
OwnedRoom TestWebCallRoom::joinedRoom()
{
    OwnedRoom room(m_client.createRoom());
    const QString error = QCoro::waitFor(room->connectToRoom(m_servers.callServerUrl(), m_token));
    if (!error.isEmpty())
        qWarning() << "join failed:" << error;
    return error.isEmpty() ? std::move(room) : nullptr;
}

void TestWebCallRoom::failedConnectSaysWhy_data()
{
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<bool>("validToken");
    QTest::addColumn<QString>("text");
    // A forged token reaches the server and is refused; an unreachable address never gets that
    // far.
    QTest::newRow("token refused") << false << false
                                   << QStringLiteral("Der Anrufserver hat den Zugang abgelehnt.");
    QTest::newRow("server unreachable")
        << true << true << QStringLiteral("Der Anrufserver ist nicht erreichbar.");
}

void TestWebCallRoom::failedConnectSaysWhy()
{
    QFETCH(bool, unreachable);
    QFETCH(bool, validToken);
    QFETCH(QString, text);
    // Nothing listens on port 1.
    const QString server = unreachable ? QStringLiteral("ws://127.0.0.1:1/rtc") : m_servers.callServerUrl();
    // Everything before the last dot is kept and what follows it is swapped, so only the token's
    // tail is wrong.
    const QString token =
        validToken ? m_token : m_token.left(m_token.lastIndexOf(u'.')) + QStringLiteral(".forged");
    OwnedRoom room(m_client.createRoom());
    const QString error = QCoro::waitFor(room->connectToRoom(server, token));
    QCOMPARE(error, text);
    // A failed connect must leave the room disconnected with no local participant.
    QCOMPARE(room->connectionState(), CallRoom::ConnectionState::Disconnected);
    QVERIFY(!room->localParticipant().has_value());
}

void TestWebCallRoom::mediaFlowsBothWays()
{
    OwnedRoom room = joinedRoom();
    QVERIFY(room);
    // Both enables must report an empty error before the local tracks are checked.
    QCOMPARE(QCoro::waitFor(room->setMicrophoneEnabled(true)), QString());
    QCOMPARE(QCoro::waitFor(room->setCameraEnabled(true)), QString());
    const std::optional<CallParticipant> local = room->localParticipant();
    QVERIFY(local.has_value());
    QCOMPARE(local->identity, alice);
    QCOMPARE(local->name, QStringLiteral("Alice"));
    QCOMPARE(local->audio.size(), 1);
    QCOMPARE(local->video.size(), 1);
    QVERIFY(!local->audio.first().muted);
    // The server receives the fake microphone and camera.
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.rtpFrom(chatOi, alice, QStringLiteral("audio")) > 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.rtpFrom(chatOi, alice, QStringLiteral("video")) > 0, 20000);

    // The local mute must reach the room's signal like a remote one, with alice's identity as the
    // first argument.
    QSignalSpy muted(room.get(), &CallRoom::trackMuted);
    QCOMPARE(QCoro::waitFor(room->setMicrophoneEnabled(false)), QString());
    // The local track's muted flag changes as soon as the call returns; the signal may come later.
    QVERIFY(room->localParticipant()->audio.first().muted);
    QTRY_COMPARE_WITH_TIMEOUT(muted.size(), 1, 20000);
    QCOMPARE(muted.first().first().toString(), alice);
    QCOMPARE(QCoro::waitFor(room->setMicrophoneEnabled(true)), QString());
    QVERIFY(!room->localParticipant()->audio.first().muted);
}

void TestWebCallRoom::scriptedParticipantReachesTheEvents()
{
    OwnedRoom room = joinedRoom();
    QVERIFY(room);
    CallParticipant copy;
    const CallParticipant *present = remoteNamed(*room, bernd, copy);
    QVERIFY(present);
    QCOMPARE(present->name, QStringLiteral("Bernd"));
    QCOMPARE(present->audio.size(), 1);
    const QString audioSid = present->audio.first().sid;
    // Its voice is subscribed on its own.
    QTRY_VERIFY_WITH_TIMEOUT(remoteNamed(*room, bernd, copy) && !copy.audio.first().trackId.isEmpty(), 20000);

    QSignalSpy speakers(room.get(), &CallRoom::activeSpeakersChanged);
    m_servers.scriptedSpeaking(chatOi, bernd, true);
    // The speakers signal may fire more than once, so only its last list must contain the
    // participant.
    QTRY_VERIFY_WITH_TIMEOUT(!speakers.isEmpty() && speakers.last().first().toStringList().contains(bernd),
                             20000);
    QVERIFY(remoteNamed(*room, bernd, copy) && copy.speaking);

    QSignalSpy muted(room.get(), &CallRoom::trackMuted);
    m_servers.scriptedMute(chatOi, bernd, true);
    QTRY_COMPARE_WITH_TIMEOUT(muted.size(), 1, 20000);
    // The mute names both the participant and the audio track's sid read before.
    QCOMPARE(muted.first(), (QVariantList{bernd, audioSid}));
    QVERIFY(remoteNamed(*room, bernd, copy) && copy.audio.first().muted);

    QSignalSpy unmuted(room.get(), &CallRoom::trackUnmuted);
    m_servers.scriptedMute(chatOi, bernd, false);
    QTRY_COMPARE_WITH_TIMEOUT(unmuted.size(), 1, 20000);

    QSignalSpy left(room.get(), &CallRoom::participantDisconnected);
    m_servers.scriptedLeave(chatOi, bernd);
    QTRY_COMPARE_WITH_TIMEOUT(left.size(), 1, 20000);
    QCOMPARE(left.first().first().toString(), bernd);
    // After leaving, the participant is no longer among the remote participants.
    QVERIFY(!remoteNamed(*room, bernd, copy));
}

void TestWebCallRoom::serverEndingTheRoomDisconnects()
{
    OwnedRoom room = joinedRoom();
    QVERIFY(room);
    QSignalSpy disconnected(room.get(), &CallRoom::disconnected);
    m_servers.endRoom(chatOi);
    // wait returns once the first signal arrives; the size check that follows catches a second one
    // sent at the same time.
    QVERIFY(disconnected.wait(20000));
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(room->connectionState(), CallRoom::ConnectionState::Disconnected);
    QVERIFY(!room->localParticipant().has_value());
    QVERIFY(room->remoteParticipants().isEmpty());
}

void TestWebCallRoom::remoteVideoReachesTheSinkFitted_data()
{
    QTest::addColumn<QSize>("sent");
    QTest::addColumn<QSize>("shown");
    // A 640 × 480 frame fits a 640 tile unchanged. The tall one scales by 640 / 1600 = 0.4: 64 ×
    // 0.4 = 25.6, shown as 26, and 1600 becomes 640.
    QTest::newRow("camera") << QSize(640, 480) << QSize(640, 480);
    // Fitted by its width alone it would stay 64 × 1600.
    QTest::newRow("tall stream") << QSize(64, 1600) << QSize(26, 640);
}

void TestWebCallRoom::remoteVideoReachesTheSinkFitted()
{
    QFETCH(QSize, sent);
    QFETCH(QSize, shown);
    // Init added the participant with its default video size; this resets and adds it again with
    // the size of this row.
    m_servers.calls.control("POST", QStringLiteral("/__call/reset"), QJsonObject{});
    m_servers.addScriptedParticipant(chatOi, bernd, QStringLiteral("Bernd"), true, sent);
    OwnedRoom room = joinedRoom();
    QVERIFY(room);
    CallParticipant copy;
    // A video track can be attached only once its trackId is set, which happens on subscription.
    QTRY_VERIFY_WITH_TIMEOUT(remoteNamed(*room, bernd, copy) && !copy.video.isEmpty() &&
                                 !copy.video.first().trackId.isEmpty(),
                             20000);
    QVideoSink sink;
    QList<QSize> sizes;
    connect(&sink, &QVideoSink::videoFrameChanged, &sink,
            [&sizes](const QVideoFrame &frame) { sizes.append(frame.size()); });
    room->attachVideo(copy.video.first().trackId, &sink);
    // Five frames, each of which must be fitted, and not just the first one.
    QTRY_VERIFY_WITH_TIMEOUT(sizes.size() >= 5, 20000);
    for (const QSize &size : std::as_const(sizes))
        QCOMPARE(size, shown);
    // Detached while the room still exists, before OwnedRoom releases it.
    room->detachVideo(copy.video.first().trackId, &sink);
}

int main(int argc, char *argv[])
{
    // The web engine needs this set-up before the application is made.
    prepareWebEngine();
    QGuiApplication application(argc, argv);
    TestWebCallRoom test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_call_room.moc"
