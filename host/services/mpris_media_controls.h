#pragma once

#include "platform/media_controls.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QVariantMap>

#include <chrono>
#include <optional>

// The system media controls of the Linux desktop: an MPRIS 2 player on the session bus under
// "org.mpris.MediaPlayer2.lumtra" (".instance<pid>" after it when another player holds that
// name), object "/org/mpris/MediaPlayer2". It shows what was published and turns the bus's
// Play, Pause, PlayPause and Stop into commands; everything else does nothing.
class MprisMediaControls : public MediaControls
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView busName{"org.mpris.MediaPlayer2.lumtra"};
    static constexpr QLatin1StringView objectPath{"/org/mpris/MediaPlayer2"};
    static constexpr QLatin1StringView desktopEntry{"de.vardel.lumtra"};
    // Activation gives up on a bus that has not answered all its questions by then: D-Bus's own
    // reply time, as the start goes on without waiting and a busy machine answers late.
    static constexpr std::chrono::milliseconds busWait{25000};

    // Uses the session bus, or the bus at `busAddress` when given.
    explicit MprisMediaControls(std::optional<QString> busAddress = std::nullopt, QObject *parent = nullptr);
    ~MprisMediaControls() override;

    QCoro::Task<QString> activate(QString channelId, QString channelName) override;
    void publishPlaybackState(QVariantMap state) override;
    void publishMediaItem(QVariantMap item) override;

    // What the bus reads.
    QString identity() const { return m_identity; }
    QString playbackStatus() const;
    QVariantMap metadata() const;
    // A bus method became a command.
    void forward(const QString &command) { emit this->command(command); }

private:
    QCoro::Task<QString> claimName(QDBusConnection bus, QDeadlineTimer deadline);
    void announce(const QVariantMap &changed);

    std::optional<QString> m_busAddress;
    QString m_connectionName;
    std::optional<QDBusConnection> m_bus;
    QString m_identity;
    QVariantMap m_playbackState;
    QVariantMap m_mediaItem;
};
