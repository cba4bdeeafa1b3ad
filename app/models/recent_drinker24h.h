#pragma once

#include "models/recent_drinker24h_drink.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A member who recorded drinks during the last 24 hours.
struct RecentDrinker24h
{
    QList<RecentDrinker24hDrink> drinks;
    // The entry's identity in the list.
    QString key;
    std::optional<QString> userId;
    // The member's drink check-in id.
    QString clientId;
    QString displayName = QStringLiteral("Trinker");
    std::optional<QString> avatarUrl;
    // The time stamp of the newest drink.
    qint64 lastTs = 0;
    bool isActive = false;

    static std::optional<RecentDrinker24h> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const RecentDrinker24h &) const = default;
};
