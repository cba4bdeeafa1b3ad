/*
 * Waits, as a coroutine, for a QMediaPlayer's source to reach a state that can play or has failed,
 * rechecking the status each time a LoadWatch wakes it.
 */
#include "services/media_loading.h"

#include "utils/signal_awaiter.h"

#include <QMediaPlayer>
#include <QPointer>

namespace {

// Wakes a wait on a new status or on an error: a failure may be reported without a new status.
class LoadWatch : public QObject
{
    Q_OBJECT
public:
    explicit LoadWatch(QMediaPlayer *player)
    {
        connect(player, &QMediaPlayer::mediaStatusChanged, this, &LoadWatch::changed);
        connect(player, &QMediaPlayer::errorOccurred, this, &LoadWatch::changed);
    }

signals:
    void changed();
};

} // namespace

QCoro::Task<QString> awaitMediaLoaded(QMediaPlayer *player, std::optional<std::chrono::milliseconds> limit)
{
    // The guard detects a player destroyed during a wait; the player is not touched after that.
    QPointer<QMediaPlayer> guard(player);
    LoadWatch watch(player);
    while (true) {
        switch (player->mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::StalledMedia:
        case QMediaPlayer::EndOfMedia:
            co_return QString();
        case QMediaPlayer::InvalidMedia:
            co_return player->errorString();
        case QMediaPlayer::NoMedia:
        // Still loading or empty: only a reported error ends the wait, otherwise the next change
        // is awaited.
        case QMediaPlayer::LoadingMedia:
            if (player->error() != QMediaPlayer::NoError)
                co_return player->errorString();
            break;
        }
        if (limit) {
            // The limit applies to each wait, not the whole load, so every status change or error
            // restarts it.
            const auto changed = co_await awaitSignal(&watch, &LoadWatch::changed, *limit);
            if (!guard)
                co_return QStringLiteral("player closed while loading");
            if (!changed)
                co_return QString(awaitMediaTimedOut);
        } else {
            co_await awaitSignal(&watch, &LoadWatch::changed);
            if (!guard)
                co_return QStringLiteral("player closed while loading");
        }
    }
}

#include "media_loading.moc"
