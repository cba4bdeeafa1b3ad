#pragma once

#include "models/event_band.h"
#include "utils/event_date.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One event as the app server describes it. Read from JSON, `locationName` and `description` are
// always texts (empty when missing); only events built from chat cards leave them out.
struct Event
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)

public:
    QString id;
    QString title;
    std::optional<QString> slug;
    std::optional<EventDate> date;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QString> locationId;
    std::optional<QString> locationName;
    std::optional<QString> locationSlug;
    std::optional<QString> locationImageUrl;
    std::optional<QString> locationCity;
    std::optional<QString> locationRoad;
    std::optional<QString> locationLat;
    std::optional<QString> locationLon;
    std::optional<QString> flyerPath;
    std::optional<QString> description;
    QList<EventBand> bands;
    std::optional<QString> ticketUrl;
    std::optional<double> price;
    std::optional<QString> currency;
    std::optional<EventDate> endDate;

    // Fails, naming the field, when "bands" is a list holding a non-object or "price" is not a
    // finite number. A date that does not parse is left out.
    static std::optional<Event> fromJson(const QJsonObject &json, QString *error = nullptr);

    // What the event page's location names: the slug, or the id when the slug is blank.
    QString slugOrId() const;

    bool operator==(const Event &) const = default;
};

Q_DECLARE_METATYPE(Event)
