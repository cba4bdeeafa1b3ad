/*
 * Builds a ride card's face from the request data, with fixed accept and decline actions. Buttons
 * appear only when the host allows answers and the request is pending; otherwise a status pill
 * shows.
 */
#include "widgets/ride_request_card.h"

RequestCardFace rideRequestCardFace(const RideRequestCardData &data, bool answerable)
{
    RequestCardFace face{.event = data.toEvent(),
                         .badge = data.badgeLabel(),
                         .titleLine = data.titleLine(),
                         .answerable = answerable && data.isPending(),
                         .primaryLabel = data.primaryActionLabel(),
                         .primaryAction = QStringLiteral("accept"),
                         .secondaryLabel = QStringLiteral("Ablehnen"),
                         .secondaryAction = QStringLiteral("decline")};
    // A pending card that the own user may not answer waits, as the ticket card does.
    if (data.isPending())
        face.pill = QStringLiteral("Wartet auf Antwort");
    else if (data.status == QLatin1StringView("accepted"))
        face.pill = QStringLiteral("Bereits angenommen");
    else
        face.pill = QStringLiteral("Bereits abgelehnt");
    // The pill is always set but shows only without buttons, such as on a pending card with
    // answerable false.
    return face;
}
