#include "models/event_travel_status.h"

#include <QJsonValue>
#include <QVariant>

namespace {

// Texts stay texts; numbers and flags become their text form; null and absent give nothing.
std::optional<QString> textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble() || value.isBool())
        return value.toVariant().toString();
    return std::nullopt;
}

} // namespace

EventTravelStatus EventTravelStatus::fromJson(const QJsonObject &json)
{
    return {.eventId = textOf(json.value(QStringLiteral("eventId"))).value_or(QString()),
            .mode = textOf(json.value(QStringLiteral("mode")))};
}
