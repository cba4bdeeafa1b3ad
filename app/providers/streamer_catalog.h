#pragma once

#include "api/api_result.h"
#include "models/streamer_info.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

class ChatService;

// Streamers by their key.
using StreamerCatalog = QHash<QString, StreamerInfo>;

// The key of a streamer: the station id, ":" and the name, each trimmed and lower-cased. Built the
// same way from a station id and a now-playing streamer name, it finds the streamer on air.
QString streamerKey(const QString &stationId, const QString &name);

enum class StreamerSelection {
    Every,
    // Only those linked to a member account.
    Linked,
};

// A later streamer replaces an earlier one under the same key.
StreamerCatalog streamerCatalog(const QList<StreamerInfo> &streamers, StreamerSelection selection);

// The server's streamer directory; an empty catalog when it cannot be read, so it never fails.
QCoro::Task<ApiResult<StreamerCatalog>> fetchStreamerCatalog(ChatService *chat, StreamerSelection selection);
