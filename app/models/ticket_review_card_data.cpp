/*
 * Parses a ticket review card's message body, keeping the struct's default status and question
 * when the body lacks them.
 */
#include "models/ticket_review_card_data.h"

#include "models/card_body.h"

const QString TicketReviewCardData::formatError = QStringLiteral("Invalid ticket review payload");

std::optional<TicketReviewCardData> TicketReviewCardData::fromMessageBody(const QString &body, QString *error)
{
    const std::optional<QJsonObject> object = cardBodyObject(body, formatError, error);
    if (!object)
        return std::nullopt;
    const JsonFields fields(*object);
    TicketReviewCardData card;
    card.requestId = fields.textForm({"requestId"});
    card.status = fields.textForm({"status"}, card.status);
    card.event = CardEvent::fromBody(fields);
    card.reviewerUserId = fields.textForm({"reviewerUserId"});
    card.question = fields.textForm({"question"}, card.question);
    card.hint = fields.textForm({"hint"});
    // The rating stays empty when the key is absent, while a missing hint becomes an empty text.
    card.rating = fields.optionalTextForm({"rating"});
    return card;
}

QString TicketReviewCardData::badgeLabel() const
{
    // Any status other than "submitted", including an unknown one, shows the plain label.
    return isSubmitted() ? QStringLiteral("Bewertung gesendet") : QStringLiteral("Bewertung");
}
