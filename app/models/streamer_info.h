#pragma once

#include "utils/utc_time.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A presenter of one of the radio stations.
struct StreamerInfo
{
    qint64 id = 0;
    QString name;
    // The station's id in the station table.
    QString stationId;
    bool isLive = false;
    // With a zone the instant sent, without one a local wall-clock time.
    std::optional<UtcTime> lastLive;
    // Whether the signed-in user subscribed to the streamer.
    bool subscribed = false;
    // The member account linked to the streamer.
    std::optional<QString> linkedUserId;
    std::optional<QString> linkedDisplayName;
    std::optional<QString> linkedAvatarUrl;

    // Fails without "id", "name" or "station_id".
    static std::optional<StreamerInfo> fromJson(const QJsonObject &json, QString *error = nullptr);

    StreamerInfo copyWith(bool newSubscribed) const;

    bool operator==(const StreamerInfo &) const = default;
};
