/*
 * Builds the request-card face for a ticket review. The thumbs-up and thumbs-down actions are
 * offered only while the review is pending and the host allows answering. The pill tells the
 * recorded rating or the card's state.
 */
#include "widgets/ticket_review_card.h"

RequestCardFace ticketReviewCardFace(const TicketReviewCardData &data, bool answerable)
{
    // The host's flag is narrowed by isPending, so a rated or closed review never shows the
    // buttons.
    RequestCardFace face{.event = data.toEvent(),
                         .badge = data.badgeLabel(),
                         .titleLine = data.question,
                         .detailLine = data.hint,
                         .answerable = answerable && data.isPending(),
                         .primaryLabel = QStringLiteral("👍 Ja"),
                         .primaryAction = QStringLiteral("up"),
                         .secondaryLabel = QStringLiteral("👎 Nein"),
                         .secondaryAction = QStringLiteral("down")};
    // A recorded rating wins over the pending state: a card with rating "down" shows the down pill
    // even if isPending still holds.
    if (data.rating == QLatin1StringView("up"))
        face.pill = QStringLiteral("Du hast mit 👍 bewertet");
    else if (data.rating == QLatin1StringView("down"))
        face.pill = QStringLiteral("Du hast mit 👎 bewertet");
    // A pending card that the own user may not rate waits, as the ticket card does.
    else if (data.isPending())
        face.pill = QStringLiteral("Wartet auf Antwort");
    else
        face.pill = QStringLiteral("Bewertung bereits abgeschlossen");
    return face;
}
