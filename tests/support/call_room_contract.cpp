/*
 * Runs the contract's checks on rooms from the given client. Each check creates its own room,
 * joins it by waiting on the connect coroutine, and asserts with QTest macros, which return early
 * on a failure. The deleter then still releases and deletes the room.
 */
#include "call_room_contract.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

struct RoomDeleter
{
    void operator()(CallRoom *room) const
    {
        room->release();
        delete room;
    }
};
using OwnedRoom = std::unique_ptr<CallRoom, RoomDeleter>;

// Blocks until the connect finishes; an empty error text means the join succeeded.
bool joined(const CallRoomContract &contract, CallRoom &room)
{
    const QString error = QCoro::waitFor(room.connectToRoom(contract.serverUrl, contract.token));
    return error.isEmpty();
}

} // namespace

void CallRoomContract::connectResolvesWithParticipantsPresent() const
{
    OwnedRoom room(client.createRoom());
    QVERIFY(joined(*this, *room));
    QCOMPARE(room->connectionState(), CallRoom::ConnectionState::Connected);
    QVERIFY(room->localParticipant().has_value());
    QStringList present;
    for (const CallParticipant &participant : room->remoteParticipants())
        present.append(participant.identity);
    QVERIFY2(present.contains(presentIdentity), qPrintable(present.join(u',')));
}

// A size of 0 straight after the call shows that the signal is not emitted inside
// disconnectFromRoom. wait() then runs the event loop until the signal arrives, and it must arrive
// exactly once.
void CallRoomContract::disconnectedArrivesQueued() const
{
    OwnedRoom room(client.createRoom());
    QVERIFY(joined(*this, *room));
    QSignalSpy disconnected(room.get(), &CallRoom::disconnected);
    room->disconnectFromRoom();
    QCOMPARE(disconnected.size(), 0);
    QVERIFY(disconnected.wait());
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(room->connectionState(), CallRoom::ConnectionState::Disconnected);
}

// Counting the deleter's call, release runs three times on one room.
void CallRoomContract::releaseIsIdempotent() const
{
    OwnedRoom room(client.createRoom());
    QVERIFY(joined(*this, *room));
    room->disconnectFromRoom();
    room->release();
    room->release();
    QCOMPARE(room->connectionState(), CallRoom::ConnectionState::Disconnected);
}

void CallRoomContract::failureTextsHoldNoSecrets() const
{
    const QString secret = QStringLiteral("query-secret-4711");
    QUrl url(serverUrl);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("access_token"), secret);
    url.setQuery(query);

    // This is set before the room is made, so the room's first connect fails.
    makeConnectsFail();
    OwnedRoom room(client.createRoom());
    const QString error = QCoro::waitFor(room->connectToRoom(url.toString(), token));
    QVERIFY(!error.isEmpty());
    QVERIFY2(!error.contains(token), qPrintable(error));
    QVERIFY2(!error.contains(secret), qPrintable(error));
}
