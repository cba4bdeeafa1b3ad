#include "models/ticket_review_card_data.h"

#include "models/card_body.h"
#include "utils/json_fields.h"

const QString TicketReviewCardData::formatError = QStringLiteral("Invalid ticket review payload");

std::optional<TicketReviewCardData> TicketReviewCardData::fromMessageBody(const QString &body, QString *error)
{
    const std::optional<QJsonObject> object = cardBodyObject(body);
    if (!object) {
        if (error)
            *error = formatError;
        return std::nullopt;
    }
    const JsonFields fields(*object);
    TicketReviewCardData card;
    card.requestId = fields.textForm({"requestId"});
    card.status = fields.textForm({"status"}, card.status);
    card.eventId = fields.textForm({"eventId"});
    card.eventSlug = fields.optionalTextForm({"eventSlug"});
    card.reviewerUserId = fields.textForm({"reviewerUserId"});
    return card;
}
