/*
 * Implements a call room by running a hidden web page that holds the call library. Commands go to
 * the page over the web channel bridge as numbered messages and are awaited by id. Room state
 * comes back as a snapshot with every answer and report. Video frames arrive over the picture
 * socket and go to the attached video sinks. openPage builds the profile, page, bridge, channel
 * and socket together; closePage clears the room, cancels pending commands and lets the page live
 * on briefly to leave the server. m_joined records that the room reached Connected, so a later
 * disconnect emits disconnected once.
 */
#include "web_call_room.h"

#include "call_bridge.h"
#include "call_picture_socket.h"
#include "call_video_frame.h"
#include "call_web_page.h"
#include "utils/signal_awaiter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>

const QString WebCallRoom::refusedText = QStringLiteral("Der Anrufserver hat den Zugang abgelehnt.");
const QString WebCallRoom::unreachableText = QStringLiteral("Der Anrufserver ist nicht erreichbar.");
const QString WebCallRoom::failedText = QStringLiteral("Die Verbindung zum Anruf ist fehlgeschlagen.");
const QString WebCallRoom::endedText = QStringLiteral("Der Anruf wurde beendet.");
const QString WebCallRoom::deviceText = QStringLiteral("Mikrofon oder Kamera ist nicht verfügbar.");

namespace {

// How long a released room's page may take to say goodbye to the server.
constexpr int leaveGraceMs = 1000;

// Empty means success; any code not listed falls back to the general failure text.
QString failureText(const QString &code)
{
    if (code.isEmpty())
        return {};
    if (code == QLatin1StringView("refused"))
        return WebCallRoom::refusedText;
    if (code == QLatin1StringView("unreachable"))
        return WebCallRoom::unreachableText;
    if (code == QLatin1StringView("cancelled"))
        return WebCallRoom::endedText;
    if (code == QLatin1StringView("device"))
        return WebCallRoom::deviceText;
    return WebCallRoom::failedText;
}

// Both reconnecting states of the page count as reconnecting; an unknown or missing state counts
// as disconnected.
CallRoom::ConnectionState stateFrom(const QString &state)
{
    if (state == QLatin1StringView("connected"))
        return CallRoom::ConnectionState::Connected;
    if (state == QLatin1StringView("connecting"))
        return CallRoom::ConnectionState::Connecting;
    if (state == QLatin1StringView("reconnecting") || state == QLatin1StringView("signalReconnecting"))
        return CallRoom::ConnectionState::Reconnecting;
    return CallRoom::ConnectionState::Disconnected;
}

// A missing or non-list value gives an empty list.
QList<CallTrackPublication> publicationsFrom(const QVariant &value)
{
    QList<CallTrackPublication> publications;
    for (const QVariant &entry : value.toList()) {
        const QVariantMap map = entry.toMap();
        publications.append({map.value(QStringLiteral("sid")).toString(),
                             map.value(QStringLiteral("muted")).toBool(),
                             map.value(QStringLiteral("trackId")).toString()});
    }
    return publications;
}

CallParticipant participantFrom(const QVariantMap &map)
{
    return {map.value(QStringLiteral("identity")).toString(), map.value(QStringLiteral("name")).toString(),
            map.value(QStringLiteral("speaking")).toBool(),
            publicationsFrom(map.value(QStringLiteral("audio"))),
            publicationsFrom(map.value(QStringLiteral("video")))};
}

} // namespace

WebCallRoom::~WebCallRoom()
{
    release();
}

QUrl WebCallRoom::libraryUrl(const QString &serverUrl)
{
    QUrl url(serverUrl);
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.endsWith(QLatin1StringView("/rtc")))
        path.chop(4);
    url.setPath(path);
    return url;
}

void WebCallRoom::prepare(const QString &serverUrl)
{
    // Warms up the page only for an unreleased, disconnected room; the prepare answer is not
    // awaited.
    if (m_released || m_state != ConnectionState::Disconnected)
        return;
    openPage(libraryUrl(serverUrl));
    run(QStringLiteral("prepare"), {});
}

QCoro::Task<QString> WebCallRoom::connectToRoom(QString serverUrl, QString token)
{
    if (m_released)
        co_return endedText;
    const QUrl server = libraryUrl(serverUrl);
    // openPage keeps a page already open for the same server, so a prepared page is reused here.
    openPage(server);
    setState(ConnectionState::Connecting);
    QVariantMap args;
    args.insert(QStringLiteral("url"), server.toString(QUrl::FullyEncoded));
    args.insert(QStringLiteral("token"), token);
    // The page's policy lets it reach the call server and, for the pictures, this program only.
    args.insert(QStringLiteral("socket"), m_pictures->address());
    QPointer<WebCallRoom> self(this);
    const QString failure = co_await run(QStringLiteral("connect"), args);
    // A room that did not connect has no use for its page.
    if (self && !failure.isEmpty())
        self->closePage();
    co_return failure;
}

void WebCallRoom::disconnectFromRoom()
{
    // Without a page, or once a disconnect was sent, the state is forced to disconnected and the
    // signal is queued, so callers see it after this call returns. Otherwise the page's
    // "disconnected" report ends the room through onReport.
    if (!m_page || m_disconnectSent) {
        if (m_state != ConnectionState::Disconnected) {
            setState(ConnectionState::Disconnected);
            QMetaObject::invokeMethod(this, &CallRoom::disconnected, Qt::QueuedConnection);
        }
        return;
    }
    m_disconnectSent = true;
    run(QStringLiteral("disconnect"), {});
}

void WebCallRoom::release()
{
    if (m_released)
        return;
    // With the flag set, prepare and connectToRoom do nothing more, and the destructor's second
    // call returns at once.
    m_released = true;
    closePage();
}

QCoro::Task<QString> WebCallRoom::setMicrophoneEnabled(bool enabled)
{
    QVariantMap args;
    args.insert(QStringLiteral("enabled"), enabled);
    const QString failure = co_await run(QStringLiteral("microphone"), args);
    co_return failure;
}

QCoro::Task<QString> WebCallRoom::setCameraEnabled(bool enabled)
{
    QVariantMap args;
    args.insert(QStringLiteral("enabled"), enabled);
    const QString failure = co_await run(QStringLiteral("camera"), args);
    co_return failure;
}

void WebCallRoom::attachVideo(const QString &trackId, QObject *sink)
{
    auto *videoSink = qobject_cast<QVideoSink *>(sink);
    if (!videoSink || trackId.isEmpty())
        return;
    // operator[] creates the entry; only the first sink of a track asks the page to start sending
    // that track's frames.
    QList<QPointer<QVideoSink>> &sinks = m_sinks[trackId];
    if (sinks.contains(videoSink))
        return;
    sinks.append(videoSink);
    if (sinks.size() == 1)
        setVideoWatched(trackId, true);
}

void WebCallRoom::detachVideo(const QString &trackId, QObject *sink)
{
    const auto found = m_sinks.find(trackId);
    if (found == m_sinks.end())
        return;
    // Null entries are dropped too, which covers sinks deleted without being detached; the page is
    // told to stop only when none remain.
    found->removeAll(qobject_cast<QVideoSink *>(sink));
    found->removeAll(nullptr);
    if (!found->isEmpty())
        return;
    m_sinks.erase(found);
    setVideoWatched(trackId, false);
}

void WebCallRoom::setVideoWatched(const QString &trackId, bool watched)
{
    // Without a page there is nothing to tell; the sinks stay recorded.
    if (!m_page)
        return;
    QVariantMap args;
    args.insert(QStringLiteral("trackId"), trackId);
    // The socket address goes with each watch request, so the page knows where to send that
    // track's frames.
    if (watched && m_pictures)
        args.insert(QStringLiteral("socket"), m_pictures->address());
    run(watched ? QStringLiteral("watchVideo") : QStringLiteral("unwatchVideo"), args);
}

void WebCallRoom::showPicture(const QString &trackId, const QVariantMap &shape, const QByteArray &pixels)
{
    const auto found = m_sinks.find(trackId);
    if (found == m_sinks.end())
        return;
    found->removeAll(nullptr);
    // When all of a track's sinks were deleted, the first frame that arrives for it ends the
    // watch.
    if (found->isEmpty()) {
        m_sinks.erase(found);
        setVideoWatched(trackId, false);
        return;
    }
    // Only the page's own frames arrive here; one that does not match its shape is dropped.
    const QVideoFrame frame = videoFrameFrom(shape, pixels);
    if (!frame.isValid())
        return;
    // The same frame is handed to every sink of the track.
    for (const QPointer<QVideoSink> &sink : std::as_const(*found))
        sink->setVideoFrame(frame);
}

QCoro::Task<QString> WebCallRoom::run(QString op, QVariantMap args)
{
    // Without a bridge there is no page, so the command fails at once with the ended text.
    if (!m_bridge)
        co_return endedText;
    QPointer<WebCallRoom> self(this);
    // Each command takes the next id, and answers are matched to it.
    const int id = ++m_nextCommand;
    QVariantMap command;
    command.insert(QStringLiteral("id"), id);
    command.insert(QStringLiteral("op"), op);
    command.insert(QStringLiteral("args"), args);
    m_pending.append(id);
    // Until the page signals ready, commands wait in m_queued and are sent in order from the ready
    // handler.
    if (m_pageReady)
        emit m_bridge->command(command);
    else
        m_queued.append(command);
    // Each commandAnswered wakes every waiting run. Each run keeps waiting until its own id comes,
    // either from the page or as "cancelled" from endPending.
    while (true) {
        const auto [answeredId, failure] = co_await awaitSignal(this, &WebCallRoom::commandAnswered);
        if (!self)
            co_return endedText;
        if (answeredId == id)
            co_return failureText(failure);
    }
}

void WebCallRoom::openPage(const QUrl &libraryUrl)
{
    // A live page for the same server is kept; a different server closes the old page first.
    if (m_page && m_pageServer == libraryUrl)
        return;
    if (m_page)
        closePage();
    m_pageServer = libraryUrl;
    m_disconnectSent = false;
    m_profile = new QWebEngineProfile(this); // off the record: nothing is stored
    m_page = new CallWebPage(m_profile, this);
    m_bridge = new CallBridge(m_page);
    auto *channel = new QWebChannel(m_page);
    channel->registerObject(QStringLiteral("callBridge"), m_bridge);
    m_page->setWebChannel(channel);
    QWebEnginePage *page = m_page;
    // A page that fails to load is closed, which cancels its queued and pending commands.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) {
            qWarning().noquote() << "[WebCallRoom] the call page did not load";
            closePage();
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        qWarning().noquote() << "[WebCallRoom] the call page's renderer ended";
        // disconnected is emitted only if the room had joined, and it is queued so handlers run
        // after closePage has finished.
        const bool joined = std::exchange(m_joined, false);
        closePage();
        if (joined)
            QMetaObject::invokeMethod(this, &CallRoom::disconnected, Qt::QueuedConnection);
    });
    connect(m_bridge, &CallBridge::ready, this, [this] {
        m_pageReady = true;
        // std::exchange empties m_queued, so no command is sent twice.
        for (const QVariantMap &command : std::exchange(m_queued, {}))
            emit m_bridge->command(command);
    });
    connect(m_bridge, &CallBridge::answered, this,
            [this](int id, const QString &failure, const QVariantMap &snapshot) {
                // The snapshot is applied before the answer is emitted, so an awaiting caller
                // already sees the new room state.
                takeSnapshot(snapshot);
                m_pending.removeAll(id);
                emit commandAnswered(id, failure);
            });
    connect(m_bridge, &CallBridge::reported, this, &WebCallRoom::onReport);
    // Each page gets its own socket, with a new port and secret.
    m_pictures = new CallPictureSocket(this);
    connect(m_pictures, &CallPictureSocket::pictureArrived, this, &WebCallRoom::showPicture);
    // A call still running at quit: the web engine wants the page gone before its profile.
    connect(qApp, &QCoreApplication::aboutToQuit, page, [page, profile = m_profile] {
        delete page;
        delete profile;
    });
    page->load(CallWebPage::address);
}

void WebCallRoom::closePage()
{
    // Room state is cleared and pending commands are cancelled even when there is no page, so
    // every path ends in a disconnected room.
    m_joined = false;
    m_local.reset();
    m_remote.clear();
    setState(ConnectionState::Disconnected);
    endPending();
    if (!m_page)
        return;
    // Deleting the picture socket closes its server.
    delete m_pictures.data();
    QWebEnginePage *page = m_page;
    QWebEngineProfile *profile = m_profile;
    CallBridge *bridge = m_bridge;
    m_page.clear();
    m_profile.clear();
    m_bridge.clear();
    m_pageReady = false;
    // Disconnecting both from this keeps the lingering page's load, renderer and bridge signals
    // from reaching the room.
    bridge->disconnect(this);
    page->disconnect(this);
    // The page outlives the room a moment so the library can say goodbye; the profile goes after
    // its page.
    page->setParent(nullptr);
    profile->setParent(nullptr);
    connect(page, &QObject::destroyed, profile, &QObject::deleteLater);
    // The page is deleted by whichever comes first, any answer from its bridge or the grace timer;
    // its profile follows through destroyed.
    connect(bridge, &CallBridge::answered, page, &QObject::deleteLater);
    QTimer::singleShot(leaveGraceMs, page, &QObject::deleteLater);
    QVariantMap command;
    // Id 0 is sent without being added to m_pending; its answer only triggers the page's deletion.
    command.insert(QStringLiteral("id"), 0);
    command.insert(QStringLiteral("op"), QStringLiteral("disconnect"));
    emit bridge->command(command);
}

void WebCallRoom::endPending()
{
    m_queued.clear();
    // std::exchange empties m_pending before emitting, so the list is already empty while the
    // woken runs resume.
    for (const int id : std::exchange(m_pending, {}))
        emit commandAnswered(id, QStringLiteral("cancelled"));
}

void WebCallRoom::onReport(const QString &event, const QVariantMap &details, const QVariantMap &snapshot)
{
    // Every report carries a snapshot, which is applied before the event is passed on.
    takeSnapshot(snapshot);
    const QString identity = details.value(QStringLiteral("identity")).toString();
    const QString sid = details.value(QStringLiteral("sid")).toString();
    if (event == QLatin1StringView("participantConnected"))
        emit participantConnected(identity);
    else if (event == QLatin1StringView("participantDisconnected"))
        emit participantDisconnected(identity);
    else if (event == QLatin1StringView("trackMuted"))
        emit trackMuted(identity, sid);
    else if (event == QLatin1StringView("trackUnmuted"))
        emit trackUnmuted(identity, sid);
    else if (event == QLatin1StringView("trackSubscribed"))
        emit trackSubscribed(identity, sid);
    else if (event == QLatin1StringView("trackUnsubscribed"))
        emit trackUnsubscribed(identity, sid);
    else if (event == QLatin1StringView("localTrackPublished"))
        emit localTrackPublished(sid);
    else if (event == QLatin1StringView("localTrackUnpublished"))
        emit localTrackUnpublished(sid);
    else if (event == QLatin1StringView("activeSpeakersChanged"))
        emit activeSpeakersChanged(details.value(QStringLiteral("identities")).toStringList());
    else if (event == QLatin1StringView("disconnected") && std::exchange(m_joined, false)) {
        // Only a disconnect after the room had joined closes the page and emits disconnected; a
        // "disconnected" report before joining is ignored here.
        closePage();
        emit disconnected();
    }
}

void WebCallRoom::takeSnapshot(const QVariantMap &snapshot)
{
    // An empty snapshot, or one that arrives without a page, changes nothing.
    if (snapshot.isEmpty() || !m_page)
        return;
    const QVariant local = snapshot.value(QStringLiteral("local"));
    // A local entry that is not a map, such as null before joining, clears m_local.
    if (local.typeId() == QMetaType::QVariantMap)
        m_local = participantFrom(local.toMap());
    else
        m_local.reset();
    m_remote.clear();
    for (const QVariant &entry : snapshot.value(QStringLiteral("remote")).toList())
        m_remote.append(participantFrom(entry.toMap()));
    setState(stateFrom(snapshot.value(QStringLiteral("state")).toString()));
    // Reaching Connected once marks the room joined. Later snapshots do not clear it; only
    // closePage, a renderer end or a "disconnected" report do.
    if (m_state == ConnectionState::Connected)
        m_joined = true;
}

void WebCallRoom::setState(ConnectionState state)
{
    // connectionStateChanged fires only on a real change.
    if (m_state == state)
        return;
    m_state = state;
    emit connectionStateChanged();
}

// Exported with C linkage, so a loader can find it by its plain symbol name; the room is created
// without a parent, so the caller owns it.
extern "C" Q_DECL_EXPORT CallRoom *lumtraCreateCallRoom()
{
    return new WebCallRoom;
}
