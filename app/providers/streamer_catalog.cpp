/*
 * Builds lookup tables of streamers keyed by station and name, optionally limited to those linked
 * to a member account.
 */
#include "providers/streamer_catalog.h"

#include "services/chat/chat_service.h"

QString streamerKey(const QString &stationId, const QString &name)
{
    // Example: station " Radio1 " and name "DJ Max " give "radio1:dj max".
    return stationId.trimmed().toLower() + QLatin1Char(':') + name.trimmed().toLower();
}

StreamerCatalog streamerCatalog(const QList<StreamerInfo> &streamers, StreamerSelection selection)
{
    StreamerCatalog catalog;
    for (const StreamerInfo &streamer : streamers) {
        // A link that is absent and one that is an empty string are treated alike and skipped.
        if (selection == StreamerSelection::Linked && streamer.linkedUserId.value_or(QString()).isEmpty())
            continue;
        catalog.insert(streamerKey(streamer.stationId, streamer.name), streamer);
    }
    return catalog;
}

QCoro::Task<ApiResult<StreamerCatalog>> fetchStreamerCatalog(ChatService *chat, StreamerSelection selection)
{
    const QList<StreamerInfo> streamers = co_await chat->fetchStreamers();
    // Whatever `fetchStreamers` returns is wrapped as a success; this code never reports a
    // failure.
    co_return ApiResult<StreamerCatalog>::success(streamerCatalog(streamers, selection));
}
