#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One member's latest drink check-in.
struct BeerCheckin
{
    QString clientId;
    // 0 together with `lng` 0: no position.
    double lat = 0;
    double lng = 0;
    // Seconds since the Unix epoch.
    qint64 ts = 0;
    std::optional<QString> displayName;
    QString drink = QStringLiteral("beer");
    std::optional<QString> drinkSubtype;
    std::optional<bool> atHome;

    // None when "client_id" is not a text, or a text field or "at_home" holds the wrong type.
    static std::optional<BeerCheckin> fromJson(const QJsonObject &json);
    // All or nothing: one element that cannot be read empties the list.
    static QList<BeerCheckin> listFromJson(const QJsonArray &array);

    bool operator==(const BeerCheckin &) const = default;
};

Q_DECLARE_METATYPE(BeerCheckin)
