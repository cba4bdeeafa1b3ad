/*
 * Declares the reacting-user record that MessageReactionDetail lists, readable from JSON and
 * comparable field by field.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One user who chose a reaction.
struct MessageReactionUser
{
    QString displayName;
    std::optional<QString> avatarUrl;

    static std::optional<MessageReactionUser> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const MessageReactionUser &) const = default;
};
