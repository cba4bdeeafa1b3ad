/*
 * Publishes the app's playback on D-Bus as an MPRIS player. The constructor creates the root and
 * player adaptors; activate connects on a worker thread, registers this object with its adaptors
 * and claims a bus name, all within one deadline, and only then keeps the connection.
 * publishPlaybackState and publishMediaItem store what the app reports and send PropertiesChanged
 * only when the derived status or metadata changes; before activation nothing is sent.
 */
#include "services/mpris_media_controls.h"

#include "services/mpris_player_adaptor.h"
#include "services/mpris_root_adaptor.h"
#include "utils/signal_awaiter.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QtConcurrent>

namespace {

constexpr QLatin1StringView playerInterface{"org.mpris.MediaPlayer2.Player"};
// RequestName: fail rather than wait in the queue; the answers that matter.
constexpr uint doNotQueue = 4;
constexpr uint primaryOwner = 1;
constexpr uint alreadyOwner = 4;

// A track id is an object path of our own, outside /org/mpris.
QDBusObjectPath trackId(const QString &mediaId)
{
    // Path elements allow only letters, digits and underscore, so others become _: ep-12/a gives
    // ep_12_a, and an empty id gives _ so the path stays valid.
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9_]"));
    QString element = mediaId;
    element.replace(notAllowed, QStringLiteral("_"));
    return QDBusObjectPath(QStringLiteral("/de/vardel/lumtra/track/") +
                           (element.isEmpty() ? QStringLiteral("_") : element));
}

QString connectionName()
{
    // Each instance gets its own connection name, counting from 1, so one instance's
    // disconnectFromBus leaves another's connection alone.
    static int count = 0;
    return QStringLiteral("lumtra-media-controls-%1").arg(++count);
}

} // namespace

MprisMediaControls::MprisMediaControls(std::optional<QString> busAddress, QObject *parent)
    : MediaControls(parent), m_busAddress(std::move(busAddress)), m_connectionName(connectionName())
{
    // The registration in activate exports these adaptors with ExportAdaptors.
    new MprisRootAdaptor(*this);
    new MprisPlayerAdaptor(*this);
}

MprisMediaControls::~MprisMediaControls()
{
    // Only a connection that activate kept is closed here; failed activations have closed theirs
    // already.
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QCoro::Task<QString> MprisMediaControls::activate(QString channelId, QString channelName)
{
    // Already active: success without reconnecting, and the new channel name is not applied.
    if (m_bus)
        co_return QString();
    Q_UNUSED(channelId) // the desktop entry names this program on the bus
    m_identity = channelName;
    const QPointer<MprisMediaControls> self(this);
    // One deadline covers connecting and every name request, so busWait bounds the whole
    // activation.
    const QDeadlineTimer deadline(busWait);

    // Connecting waits for the bus's answer: away from the UI thread, and only for a while.
    QFutureWatcher<QDBusConnection> connecting;
    // The lambda captures copies, not this, so the worker never touches this object.
    connecting.setFuture(QtConcurrent::run([address = m_busAddress, name = m_connectionName] {
        return address ? QDBusConnection::connectToBus(*address, name)
                       : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }));
    const auto connected = co_await awaitSignal(&connecting, &QFutureWatcher<QDBusConnection>::finished,
                                                std::chrono::milliseconds(deadline.remainingTime()));
    if (!self)
        co_return QStringLiteral("closed");
    if (!connected)
        co_return QStringLiteral("the session bus did not answer within %1 ms").arg(busWait.count());
    QDBusConnection bus = connecting.result();
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        // A failed connection is still held under its name, so it is removed to free the name for
        // a retry.
        QDBusConnection::disconnectFromBus(m_connectionName);
        co_return reason.isEmpty() ? QStringLiteral("no session bus") : reason;
    }
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors)) {
        QDBusConnection::disconnectFromBus(m_connectionName);
        co_return QStringLiteral("%1 is taken on this connection").arg(objectPath);
    }
    QCoro::Task<QString> claiming = claimName(bus, deadline);
    const QString failure = co_await claiming;
    if (!self)
        co_return QStringLiteral("closed");
    if (!failure.isEmpty()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
        co_return failure;
    }
    m_bus = bus;
    co_return QString();
}

QCoro::Task<QString> MprisMediaControls::claimName(QDBusConnection bus, QDeadlineTimer deadline)
{
    // The well-known name first, then one with the process id, so a second running instance still
    // gets a name.
    const QStringList names{
        busName, QStringLiteral("%1.instance%2").arg(busName).arg(QCoreApplication::applicationPid())};
    for (const QString &name : names) {
        QDBusMessage request = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
        // Not queueing makes the bus answer at once instead of holding the request behind the
        // current owner.
        request << name << doNotQueue;
        const QDBusPendingCall pending =
            bus.asyncCall(request, int(std::max<qint64>(1, deadline.remainingTime())));
        const QDBusMessage reply = co_await pending;
        // An error or an empty reply ends the claim at once rather than trying the next name.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            co_return reply.errorMessage().isEmpty() ? QStringLiteral("the bus refused %1").arg(name)
                                                     : reply.errorMessage();
        const uint answer = reply.arguments().constFirst().toUInt();
        // Any other answer means the name is held elsewhere, so the next name is tried.
        if (answer == primaryOwner || answer == alreadyOwner) {
            qDebug().noquote() << "[MediaControls] on the session bus as" << name;
            co_return QString();
        }
    }
    co_return QStringLiteral("every name of the player is taken");
}

void MprisMediaControls::publishPlaybackState(QVariantMap state)
{
    // Only the derived status is compared, so state changes that leave Playing, Paused or Stopped
    // as they were send nothing.
    const QString before = playbackStatus();
    m_playbackState = std::move(state);
    if (playbackStatus() != before)
        announce({{QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

void MprisMediaControls::publishMediaItem(QVariantMap item)
{
    const QVariantMap before = metadata();
    m_mediaItem = std::move(item);
    if (metadata() != before)
        announce({{QStringLiteral("Metadata"), metadata()}});
}

QString MprisMediaControls::playbackStatus() const
{
    // playing wins; otherwise a missing or idle processingState is Stopped, and any other state,
    // such as buffering, is Paused.
    if (m_playbackState.value(QStringLiteral("playing")).toBool())
        return QStringLiteral("Playing");
    const QString processing = m_playbackState.value(QStringLiteral("processingState")).toString();
    if (processing.isEmpty() || processing == QLatin1StringView("idle"))
        return QStringLiteral("Stopped");
    return QStringLiteral("Paused");
}

QVariantMap MprisMediaControls::metadata() const
{
    // No item gives an empty map, so clearing the item announces empty metadata.
    if (m_mediaItem.isEmpty())
        return {};
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(trackId(m_mediaItem.value(QStringLiteral("id")).toString()))},
        {QStringLiteral("xesam:title"), m_mediaItem.value(QStringLiteral("title")).toString()},
        {QStringLiteral("xesam:artist"), QStringList{m_mediaItem.value(QStringLiteral("artist")).toString()}},
    };
    const QString art = m_mediaItem.value(QStringLiteral("artUri")).toString();
    const QString scheme = QUrl(art).scheme();
    // Only http and https art is passed on; a local path or any other scheme is left out.
    if (scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https"))
        metadata.insert(QStringLiteral("mpris:artUrl"), art);
    return metadata;
}

void MprisMediaControls::announce(const QVariantMap &changed)
{
    if (!m_bus)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The signal carries the interface name, the changed values and an empty list of invalidated
    // properties.
    signal << QString(playerInterface) << changed << QStringList();
    m_bus->send(signal);
}
