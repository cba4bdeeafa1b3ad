#pragma once

#include "models/message_reaction_user.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One emoji of a message with the users who chose it.
struct MessageReactionDetail
{
    QString emoji;
    QList<MessageReactionUser> users;

    static std::optional<MessageReactionDetail> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const MessageReactionDetail &) const = default;
};
