/*
 * Parses a ticket request card's message body and derives its German title, detail and badge texts
 * from the status. Each reader falls back to the struct's defaults, so a body without those keys
 * reads as pending_seller, from "Jemand", for one ticket.
 */
#include "models/ticket_offer_card_data.h"

#include "models/card_body.h"
#include "utils/euro_text.h"
#include "utils/offer_numbers.h"

const QString TicketOfferCardData::formatError = QStringLiteral("Invalid ticket offer payload");

std::optional<TicketOfferCardData> TicketOfferCardData::fromMessageBody(const QString &body, QString *error)
{
    const std::optional<QJsonObject> object = cardBodyObject(body, formatError, error);
    if (!object)
        return std::nullopt;
    const JsonFields fields(*object);
    TicketOfferCardData card;
    card.requestId = fields.textForm({"requestId"});
    // Passing the current value as the fallback keeps the default "pending_seller" when the body
    // has no status; buyerName and requestedCount below do the same.
    card.status = fields.textForm({"status"}, card.status);
    card.event = CardEvent::fromBody(fields);
    card.buyerUserId = fields.textForm({"buyerUserId"});
    card.buyerName = fields.textForm({"buyerName"}, card.buyerName);
    card.sellerUserId = fields.textForm({"sellerUserId"});
    card.requestedCount = offerCount(fields.first({"requestedCount"}), card.requestedCount);
    card.pricePerTicketEur = offerPrice(fields.first({"pricePerTicketEur"}));
    card.totalPriceEur = offerPrice(fields.first({"totalPriceEur"}));
    return card;
}

QString TicketOfferCardData::ticketCountText() const
{
    return QString::number(requestedCount) +
           (requestedCount == 1 ? QStringLiteral(" Ticket") : QStringLiteral(" Tickets"));
}

QString TicketOfferCardData::titleLine() const
{
    // The statuses are checked in the same order as in badgeLabel. A status that matches none of
    // them falls through to the plain request line: "cancelled" with 3 tickets gives "3 Tickets
    // Anfrage".
    if (isPendingSeller())
        return buyerName + QStringLiteral(" möchte ") + ticketCountText() + QStringLiteral(" kaufen");
    if (isOffered())
        return ticketCountText() + QLatin1Char(' ') + buyerName + QStringLiteral(" zu ") +
               euroText(totalPriceEur) + QStringLiteral(" anbieten");
    if (isAccepted())
        return ticketCountText() + QStringLiteral(" an ") + buyerName + QStringLiteral(" verkauft");
    // The declined line names neither the buyer nor the count.
    if (isDeclined())
        return QStringLiteral("Ticket-Angebot wurde abgelehnt");
    return ticketCountText() + QStringLiteral(" Anfrage");
}

QString TicketOfferCardData::detailLine() const
{
    // Uses the price per ticket, while the offered title uses the total price; both are formatted
    // by the euro helpers.
    return ticketCountText() + QStringLiteral(" • ") + ticketPriceText(pricePerTicketEur);
}

QString TicketOfferCardData::badgeLabel() const
{
    if (isPendingSeller())
        return QStringLiteral("Ticket-Anfrage");
    if (isOffered())
        return QStringLiteral("Ticket-Angebot");
    if (isAccepted())
        return QStringLiteral("Verkauft");
    if (isDeclined())
        return QStringLiteral("Abgelehnt");
    return QStringLiteral("Ticket");
}
