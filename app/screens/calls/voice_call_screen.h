#pragma once

#include "models/call_page_request.h"
#include "navigation/page_pop_handler.h"
#include "screens/calls/call_layout.h"
#include "screens/calls/call_tile_model.h"
#include "screens/calls/voice_call_participant.h"
#include "services/calls/ongoing_voice_call_session.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>

class CallClient;
class CallRoom;
class ChatService;
class OneShotTimer;
class SnackBarHost;
struct VoiceParticipantsEvent;

// The call page of one chat: the lobby with who is in the chat's call, joining, the joined call
// with its participants, layouts and controls, and handing the call to the session when the page
// goes while joined.
class VoiceCallScreenState : public CallPage, public PagePopHandler
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the call session")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant avatarUrl READ avatarUrl CONSTANT)
    Q_PROPERTY(QVariant chatType READ chatType CONSTANT)
    Q_PROPERTY(bool lobbyLoading READ lobbyLoading NOTIFY lobbyChanged)
    Q_PROPERTY(QString lobbyCountText READ lobbyCountText NOTIFY lobbyChanged)
    // Entries with "identity", "name" and "avatarUrl".
    Q_PROPERTY(QVariantList lobbyParticipants READ lobbyParticipants NOTIFY lobbyChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY callChanged)
    Q_PROPERTY(bool inCall READ inCall NOTIFY callChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY callChanged)
    Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY callChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(int layoutMode READ layoutMode NOTIFY layoutChanged)
    // Participants without video: "identity", "label", "avatarUrl", "muted", "speaking".
    Q_PROPERTY(QVariantList badges READ badges NOTIFY layoutChanged)
    // Video tiles: "identity", "label", "trackId", "muted", "speaking", "focused", "showLabel",
    // "x", "y", "width", "height".
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList stripTiles READ stripTiles NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList thumbnails READ thumbnails NOTIFY layoutChanged)
    // The same lists as models that keep a participant's row, and with it its video output,
    // across relayouts; each row's "entry" is as above.
    Q_PROPERTY(CallTileModel *tileModel READ tileModel CONSTANT)
    Q_PROPERTY(CallTileModel *stripModel READ stripModel CONSTANT)
    Q_PROPERTY(CallTileModel *thumbnailModel READ thumbnailModel CONSTANT)
    // The video area's text when nobody is on camera; empty otherwise.
    Q_PROPERTY(QString emptyVideoText READ emptyVideoText NOTIFY layoutChanged)

public:
    static constexpr std::chrono::milliseconds lobbyFallback{900};
    static constexpr std::chrono::milliseconds controlsHideDelay{4000};

    struct Dependencies
    {
        ChatService &chat;
        QString callServerUrl;
        // None makes every join fail with the registry's text.
        QPointer<CallClient> calls;
        OngoingVoiceCallSession &session;
        SnackBarHost &snackBars;
        std::function<std::unique_ptr<OneShotTimer>()> makeTimer;
        std::chrono::milliseconds tokenDeadline{10000};
        // Closes this page (a pop).
        std::function<void()> closePage;
    };

    VoiceCallScreenState(Dependencies deps, CallPageRequest request, QObject *parent = nullptr);
    // Closing the page, if `close` has not run yet.
    ~VoiceCallScreenState() override;

    // Opening: subscribes, restores a held call of this chat, reads the token, asks for the list.
    void start() override;

    // "Beitreten".
    Q_INVOKABLE void join();
    Q_INVOKABLE void toggleMicrophone();
    Q_INVOKABLE void toggleCamera();
    // "Mini": hands the call to the session and closes the page.
    Q_INVOKABLE void minimize();
    // "Auflegen": ends the call and stays on the lobby.
    Q_INVOKABLE void hangUp() override;
    // The close button of the lobby.
    Q_INVOKABLE void closePage();
    // The page is being popped (a back action, Escape): a joined call is minimised.
    void pagePopped() override;
    // The page is gone. Runs once.
    void close();

    // A tap, the pointer entering or moving: shows the controls until 4 s after the last.
    Q_INVOKABLE void pointerActivity();
    Q_INVOKABLE void selectLayoutMode(int mode);
    // A tap on a video tile in the area (`strip` and `thumbnail` for the others).
    Q_INVOKABLE void tapTile(const QString &identity);
    Q_INVOKABLE void tapStripTile(const QString &identity);
    Q_INVOKABLE void tapThumbnail(const QString &identity);
    Q_INVOKABLE void setVideoArea(double width, double height);
    Q_INVOKABLE void reportVideoSize(const QString &identity, double width, double height);
    // The tile's video output shows the track; `sink` is its video sink.
    Q_INVOKABLE void attachVideo(const QString &trackId, QObject *sink);
    Q_INVOKABLE void detachVideo(const QString &trackId, QObject *sink);

    QString title() const { return m_request.title; }
    QVariant avatarUrl() const;
    QVariant chatType() const;
    bool lobbyLoading() const { return m_lobbyLoading; }
    QString lobbyCountText() const;
    QVariantList lobbyParticipants() const;
    bool connecting() const { return m_connecting; }
    bool inCall() const override { return m_inCall; }
    bool muted() const { return m_muted; }
    bool cameraOn() const { return m_cameraOn; }
    bool controlsVisible() const { return m_controlsVisible; }
    int layoutMode() const { return int(m_layoutMode); }
    QVariantList badges() const;
    QVariantList tiles() const;
    QVariantList stripTiles() const;
    QVariantList thumbnails() const;
    QString emptyVideoText() const;
    CallTileModel *tileModel() { return &m_tileModel; }
    CallTileModel *stripModel() { return &m_stripModel; }
    CallTileModel *thumbnailModel() { return &m_thumbnailModel; }

    const QList<VoiceCallParticipant> &participants() const { return m_participants; }
    const QList<VoiceCallParticipant> &lobbyList() const { return m_lobbyParticipants; }
    const CallLayout &layout() const { return m_layout; }
    const std::optional<QString> &focusedIdentity() const { return m_focusedIdentity; }
    bool minimized() const { return m_minimized; }

signals:
    void lobbyChanged();
    void callChanged();
    void controlsVisibleChanged();
    void layoutChanged();

private:
    QCoro::Task<> runJoin();
    QCoro::Task<> runToggleMicrophone();
    QCoro::Task<> runToggleCamera();
    void handleVoiceParticipants(const VoiceParticipantsEvent &update);
    void requestVoiceList();
    // While the lobby shows, a room is made and prepared for the call server, so that a join is
    // quick; it goes when the lobby does without a join.
    void prepareRoom();
    void releasePreparedRoom();
    void bindRoom(CallRoom *room);
    void releaseListener();
    void rebuildParticipants();
    void readLocalFlags();
    void localTrackMuteChanged(const QString &identity);
    bool minimizeCall();
    void roomDisconnected();
    void endOwnRoom();
    void relayout();
    void dropLostFocus();
    std::optional<QString> memberAvatar(const QString &identity) const;
    QVariantMap tileEntry(const CallTile &tile) const;
    QList<QVariantMap> tileEntries(const QList<CallTile> &tiles) const;
    bool shown() const { return !m_closed; }

    Dependencies m_deps;
    CallPageRequest m_request;
    QList<VoiceCallParticipant> m_lobbyParticipants;
    bool m_lobbyLoading = true;
    QPointer<CallRoom> m_room;
    // A room of a join not yet handed to the session; the page releases it when it goes.
    bool m_ownsRoom = false;
    // The room the next join takes, prepared while the lobby shows.
    QPointer<CallRoom> m_preparedRoom;
    std::unique_ptr<QObject> m_roomListener;
    bool m_inCall = false;
    bool m_connecting = false;
    bool m_muted = false;
    bool m_cameraOn = false;
    bool m_minimized = false;
    bool m_minimizing = false;
    bool m_closed = false;
    QList<VoiceCallParticipant> m_participants;
    bool m_controlsVisible = true;
    std::unique_ptr<OneShotTimer> m_lobbyTimer;
    std::unique_ptr<OneShotTimer> m_controlsTimer;
    CallLayoutMode m_layoutMode = CallLayoutMode::Grid;
    std::optional<QString> m_focusedIdentity;
    QHash<QString, double> m_aspectRatios;
    QSizeF m_videoArea;
    CallLayout m_layout;
    CallTileModel m_tileModel;
    CallTileModel m_stripModel;
    CallTileModel m_thumbnailModel;
    bool m_focusDropQueued = false;
};
