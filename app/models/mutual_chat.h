#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A group or event chat that the signed-in user shares with another user.
struct MutualChat
{
    QString id;
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<QString> eventId;

    static std::optional<MutualChat> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const MutualChat &) const = default;
};
