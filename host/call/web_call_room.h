#pragma once

#include "platform/call_room.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

class CallBridge;
class CallPictureSocket;
class QWebEnginePage;
class QVideoSink;
class QWebEngineProfile;

// A call room on the call library running in a web page of its own. The page, and with it the
// web engine's renderer, exists from the preparing (or the connect) until the room is disconnected
// or released; it is opened for one call server. A shown video track comes from the page as raw
// frames over a socket of its own, which go into the video sinks attached to it.
class WebCallRoom : public CallRoom
{
    Q_OBJECT
public:
    static const QString refusedText;
    static const QString unreachableText;
    static const QString failedText;
    static const QString endedText;
    static const QString deviceText;

    using CallRoom::CallRoom;
    ~WebCallRoom() override;

    // The address the library takes: it adds its own signalling path to the one a call server
    // is known by, which ends in "/rtc".
    static QUrl libraryUrl(const QString &serverUrl);

    void prepare(const QString &serverUrl) override;
    QCoro::Task<QString> connectToRoom(QString serverUrl, QString token) override;
    void disconnectFromRoom() override;
    void release() override;
    ConnectionState connectionState() const override { return m_state; }
    std::optional<CallParticipant> localParticipant() const override { return m_local; }
    QList<CallParticipant> remoteParticipants() const override { return m_remote; }
    QCoro::Task<QString> setMicrophoneEnabled(bool enabled) override;
    QCoro::Task<QString> setCameraEnabled(bool enabled) override;
    void attachVideo(const QString &trackId, QObject *sink) override;
    void detachVideo(const QString &trackId, QObject *sink) override;

signals:
    // The page's answer to one command.
    void commandAnswered(int id, const QString &failure);

private:
    // Sends one command once the page is ready and waits for its answer: empty, or the text of
    // the page's failure code.
    QCoro::Task<QString> run(QString op, QVariantMap args);
    // Opens the page for the server at `libraryUrl`; a page open for another server goes first.
    void openPage(const QUrl &libraryUrl);
    void closePage();
    void onReport(const QString &event, const QVariantMap &details, const QVariantMap &snapshot);
    void takeSnapshot(const QVariantMap &snapshot);
    void showPicture(const QString &trackId, const QVariantMap &shape, const QByteArray &pixels);
    // Asks the page to start or stop sending the track's pictures.
    void setVideoWatched(const QString &trackId, bool watched);
    void setState(ConnectionState state);
    void endPending();

    QPointer<QWebEngineProfile> m_profile;
    QPointer<QWebEnginePage> m_page;
    QPointer<CallBridge> m_bridge;
    // Where the page's video frames arrive; opened with the page.
    QPointer<CallPictureSocket> m_pictures;
    // The call server the open page is for.
    QUrl m_pageServer;
    bool m_pageReady = false;
    bool m_released = false;
    bool m_disconnectSent = false;
    // Connected once since the page opened: its end is a disconnect.
    bool m_joined = false;
    QList<QVariantMap> m_queued;
    QList<int> m_pending;
    int m_nextCommand = 0;
    ConnectionState m_state = ConnectionState::Disconnected;
    // The sinks each shown video track draws into, by track id.
    QHash<QString, QList<QPointer<QVideoSink>>> m_sinks;
    std::optional<CallParticipant> m_local;
    QList<CallParticipant> m_remote;
};
