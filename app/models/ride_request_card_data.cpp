#include "models/ride_request_card_data.h"

#include "models/card_body.h"
#include "utils/json_fields.h"

const QString RideRequestCardData::formatError = QStringLiteral("Invalid request card payload");

std::optional<RideRequestCardData> RideRequestCardData::fromMessageBody(const QString &body, QString *error)
{
    const std::optional<QJsonObject> object = cardBodyObject(body);
    if (!object) {
        if (error)
            *error = formatError;
        return std::nullopt;
    }
    const JsonFields fields(*object);
    RideRequestCardData card;
    card.requestId = fields.textForm({"requestId"});
    card.status = fields.textForm({"status"}, card.status);
    card.eventId = fields.textForm({"eventId"});
    card.eventSlug = fields.optionalTextForm({"eventSlug"});
    card.targetUserId = fields.textForm({"targetUserId"});
    return card;
}
