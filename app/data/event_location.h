#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// A venue with at least one event today.
struct EventLocation
{
    QString name;
    double latitude = 0;
    double longitude = 0;

    // None when "name" is not a text, "slug" is neither text nor null, or "today_events" is
    // neither a list of objects nor null.
    static std::optional<EventLocation> fromJson(const QJsonObject &json);
    // All or nothing: one element that cannot be read empties the list.
    static QList<EventLocation> listFromJson(const QJsonArray &array);

    bool operator==(const EventLocation &) const = default;
};

Q_DECLARE_METATYPE(EventLocation)
