#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One drink of a member in the last 24 hours.
struct RecentDrinker24hDrink
{
    // A drink kind of the drink catalog.
    QString drink = QStringLiteral("beer");
    std::optional<QString> drinkSubtype;
    qint64 ts = 0;

    static std::optional<RecentDrinker24hDrink> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const RecentDrinker24hDrink &) const = default;
};
