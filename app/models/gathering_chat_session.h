#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The chat of a drinking gathering, as returned when the user opens it.
struct GatheringChatSession
{
    QString chatId;
    QString chatType = QStringLiteral("group");
    QString title = QStringLiteral("Session-Chat");

    static std::optional<GatheringChatSession> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const GatheringChatSession &) const = default;
};
