/*
 * Collects event ids from a JSON array. Each id keeps the place where it first appears.
 */
#include "models/rsvp_event_ids.h"

#include <QJsonArray>

std::optional<QStringList> rsvpEventIdsFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList ids;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isString())
            return std::nullopt;
        if (!ids.contains(entry.toString()))
            ids.append(entry.toString());
    }
    return ids;
}
