#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One planned departure that waits for the user's answer.
struct EventTravelStatus
{
    QString eventId;
    // The travel mode of the user's attendance: "car", "train", "need_ride", ...
    std::optional<QString> mode;

    static EventTravelStatus fromJson(const QJsonObject &json);

    bool operator==(const EventTravelStatus &) const = default;
};
