#include "models/ticket_offer_card_data.h"

#include "models/card_body.h"
#include "utils/json_fields.h"

const QString TicketOfferCardData::formatError = QStringLiteral("Invalid ticket offer payload");

std::optional<TicketOfferCardData> TicketOfferCardData::fromMessageBody(const QString &body, QString *error)
{
    const std::optional<QJsonObject> object = cardBodyObject(body);
    if (!object) {
        if (error)
            *error = formatError;
        return std::nullopt;
    }
    const JsonFields fields(*object);
    TicketOfferCardData card;
    card.requestId = fields.textForm({"requestId"});
    card.status = fields.textForm({"status"}, card.status);
    card.eventId = fields.textForm({"eventId"});
    card.eventSlug = fields.optionalTextForm({"eventSlug"});
    card.buyerUserId = fields.textForm({"buyerUserId"});
    card.sellerUserId = fields.textForm({"sellerUserId"});
    return card;
}
