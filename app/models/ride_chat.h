#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The member's ride chat of one event; none without a "chatId".
struct RideChat
{
    QString chatId;
    QString title;

    // "chatId" and "chatTitle", any value as text; without a title, "🚗 Fahrgemeinschaft · " and
    // `eventTitle`.
    static std::optional<RideChat> fromJson(const QJsonObject &json, const QString &eventTitle);
};
