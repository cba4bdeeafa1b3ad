/*
 * Writes an RSVP join or leave as a JSON object with its keys in a fixed order.
 */
#include "models/rsvp_request.h"

QByteArray RsvpRequest::toJson() const
{
    OrderedJsonMembers body{{QStringLiteral("eventId"), eventId}, {QStringLiteral("eventTitle"), eventTitle}};
    if (flyerUrl)
        body.append({QStringLiteral("flyerUrl"), *flyerUrl});
    // A plan's date takes precedence over eventDate, and the plan's own members follow after the
    // date.
    if (plan)
        body.append({QStringLiteral("eventDate"), plan->eventDateYmd()});
    else if (eventDate)
        body.append({QStringLiteral("eventDate"), *eventDate});
    if (plan)
        body.append(plan->toJson());
    return orderedJsonObject(body);
}
