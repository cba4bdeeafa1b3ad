/*
 * Builds the request-card face for a ticket offer. The actions depend on whether the own side is
 * the pending seller. The pill shows whether the offer was accepted, declined or is still waiting.
 */
#include "widgets/ticket_offer_card.h"

RequestCardFace ticketOfferCardFace(const TicketOfferCardData &data, bool answerable)
{
    // A pending seller gets sell and decline actions; every other case gets the buyer's accept and
    // decline, so the action names sent back differ by side.
    const bool seller = data.isPendingSeller();
    RequestCardFace face{
        .event = data.toEvent(),
        .badge = data.badgeLabel(),
        .titleLine = data.titleLine(),
        .detailLine = data.detailLine(),
        .answerable = answerable,
        .primaryLabel = seller ? QStringLiteral("Verkaufen") : QStringLiteral("Angebot annehmen"),
        .primaryAction = seller ? QStringLiteral("seller_accept") : QStringLiteral("buyer_accept"),
        .secondaryLabel = QStringLiteral("Ablehnen"),
        .secondaryAction = seller ? QStringLiteral("seller_decline") : QStringLiteral("buyer_decline")};
    // Accepted is checked before declined, so data reporting both shows as completed.
    if (data.isAccepted())
        face.pill = QStringLiteral("Bereits abgeschlossen");
    else if (data.isDeclined())
        face.pill = QStringLiteral("Abgelehnt");
    else
        face.pill = QStringLiteral("Wartet auf Antwort");
    return face;
}
