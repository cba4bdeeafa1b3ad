#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A member went online or offline.
struct PresenceEvent
{
    // As the server sent it, whatever its kind; null when it sent none.
    QJsonValue userId;
    // True only when the server sent the value true.
    bool online = false;

    // Reads any object.
    static std::optional<PresenceEvent> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const PresenceEvent &) const = default;
};
