/*
 * Makes call rooms from a library loaded from the executable's directory by its entry name. If the
 * library or entry cannot be resolved, it logs why and hands out a room that never connects. That
 * room answers its connect, microphone and camera calls with unsupportedText and reports no
 * participants.
 */
#include "services/desktop_call_client.h"

#include "services/call_room_entry.h"
#include "services/player_library.h"

#include <QCoreApplication>
#include <QDebug>

const QString DesktopCallClient::unsupportedText =
    QStringLiteral("Anrufe werden auf diesem System noch nicht unterstützt.");

namespace {

// A room that refuses to connect: no participants, no devices, no video.
class UnsupportedCallRoom : public CallRoom
{
public:
    using CallRoom::CallRoom;

    // Answers with the unsupported text whatever server or token is given.
    QCoro::Task<QString> connectToRoom(QString serverUrl, QString token) override
    {
        Q_UNUSED(serverUrl);
        Q_UNUSED(token);
        co_return DesktopCallClient::unsupportedText;
    }
    void disconnectFromRoom() override {}
    void release() override {}
    ConnectionState connectionState() const override { return ConnectionState::Disconnected; }
    std::optional<CallParticipant> localParticipant() const override { return std::nullopt; }
    QList<CallParticipant> remoteParticipants() const override { return {}; }
    QCoro::Task<QString> setMicrophoneEnabled(bool enabled) override
    {
        Q_UNUSED(enabled);
        co_return DesktopCallClient::unsupportedText;
    }
    QCoro::Task<QString> setCameraEnabled(bool enabled) override
    {
        Q_UNUSED(enabled);
        co_return DesktopCallClient::unsupportedText;
    }
    void attachVideo(const QString &, QObject *) override {}
    void detachVideo(const QString &, QObject *) override {}
};

} // namespace

// Each room resolves the entry again; no parent is set on the room returned here.
CallRoom *DesktopCallClient::createRoom()
{
    const PlayerLibraryEntry entry =
        resolvePlayerEntry(QCoreApplication::applicationDirPath(), callRoomLibrary, callRoomEntry);
    if (!entry.function) {
        qWarning().noquote() << "[DesktopCallClient] cannot load the call rooms:" << entry.error;
        return new UnsupportedCallRoom();
    }
    // The entry is cast to CreateCallRoom and its room is returned as it comes.
    return reinterpret_cast<CreateCallRoom>(entry.function)();
}
