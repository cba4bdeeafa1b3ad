#include "services/media_loading.h"

#include "utils/signal_awaiter.h"

#include <QMediaPlayer>
#include <QPointer>

QCoro::Task<QString> awaitMediaLoaded(QMediaPlayer *player, std::optional<std::chrono::milliseconds> limit)
{
    QPointer<QMediaPlayer> guard(player);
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
            if (player->error() != QMediaPlayer::NoError)
                co_return player->errorString();
            break;
        case QMediaPlayer::LoadingMedia:
            break;
        }
        if (limit) {
            const auto changed = co_await awaitSignal(player, &QMediaPlayer::mediaStatusChanged, *limit);
            if (!guard)
                co_return QStringLiteral("player closed while loading");
            if (!changed)
                co_return QString(awaitMediaTimedOut);
        } else {
            co_await awaitSignal(player, &QMediaPlayer::mediaStatusChanged);
            if (!guard)
                co_return QStringLiteral("player closed while loading");
        }
    }
}
