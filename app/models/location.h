#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// A venue as the app server describes it.
struct Location
{
    QString id;
    // Shown as the server sends it, entities included.
    QString name;
    std::optional<QString> slug;
    std::optional<QString> imageUrl;
    std::optional<QString> description;
    std::optional<QString> street;
    std::optional<QString> city;
    std::optional<QString> zip;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> googleMapsUrl;
    bool isActive = false;
    std::optional<qint64> eventCount;
    std::optional<qint64> eventsToday;
    std::optional<qint64> eventsThisWeek;

    // Fails when a coordinate is no number, "event_count" no integer or another count no number.
    static std::optional<Location> fromJson(const QJsonObject &json, QString *error = nullptr);

    // Street, then zip and city (the city alone without a zip), joined by ", ".
    QString fullAddress() const;
    // `imageUrl` as an address on the station's web site, unless it is one already.
    std::optional<QString> imageAddress() const;

    bool operator==(const Location &) const = default;
};

Q_DECLARE_METATYPE(Location)
