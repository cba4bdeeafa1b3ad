/*
 * Runs the shared CallRoomContract checks against FakeCallClient, then adds a check that a connect
 * held open by the fake ends when the room is released. init() resets the fake before each slot to
 * no scripted connect error, no held connects and one present participant, bernd. Every contract
 * slot builds a fresh contract over the same fake, so the state set by init() is what the contract
 * starts from.
 */
#include "call_room_contract.h"
#include "fake_call_client.h"

#include <QTest>

// The call-room contract on the scriptable fake, so tests that lean on the fake lean on what a
// real client keeps too.
class TestCallRoomContract : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void connectResolvesWithParticipantsPresent() { contract().connectResolvesWithParticipantsPresent(); }
    void disconnectedArrivesQueued() { contract().disconnectedArrivesQueued(); }
    void releaseIsIdempotent() { contract().releaseIsIdempotent(); }
    void failureTextsHoldNoSecrets() { contract().failureTextsHoldNoSecrets(); }
    void pendingConnectEndsWhenReleased();

private:
    // Passes the fake, a server URL, a room token, the expected identity and a callback the
    // contract can call to make the next connect fail by setting connectError.
    CallRoomContract contract()
    {
        return {m_client, QStringLiteral("ws://127.0.0.1:1/rtc"), QStringLiteral("room-token"),
                QStringLiteral("bernd"),
                [this] { m_client.connectError = QStringLiteral("Verbindung abgelehnt"); }};
    }

    FakeCallClient m_client;
};

// Runs before every slot, so a failure scripted or connects held by one slot do not leak into the
// next.
void TestCallRoomContract::init()
{
    m_client.connectError.clear();
    m_client.holdConnects = false;
    m_client.present = {{QStringLiteral("bernd"), QStringLiteral("Bernd"), false, {}, {}}};
}

// holdConnects keeps connectToRoom pending, so only release() can end it.
void TestCallRoomContract::pendingConnectEndsWhenReleased()
{
    m_client.holdConnects = true;
    std::unique_ptr<CallRoom> room(m_client.createRoom());
    bool finished = false;
    QString error;
    // The coroutine runs at once up to its co_await, so the pending connect is already started
    // when the lambda call returns and finished is still false.
    auto connecting = [&]() -> QCoro::Task<> {
        error = co_await room->connectToRoom(QStringLiteral("ws://127.0.0.1:1/rtc"), QStringLiteral("t"));
        finished = true;
    };
    connecting();
    QVERIFY(!finished);
    // Releasing must finish the pending connect with a non-empty error text and leave the room
    // Disconnected. QTRY_VERIFY spins the event loop until the coroutine resumes.
    room->release();
    QTRY_VERIFY(finished);
    QVERIFY(!error.isEmpty());
    QCOMPARE(room->connectionState(), CallRoom::ConnectionState::Disconnected);
}

QTEST_GUILESS_MAIN(TestCallRoomContract)
#include "tst_call_room_contract.moc"
