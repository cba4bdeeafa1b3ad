/*
 * Serializes a ticket request together with the event's card fields. Each absent optional event
 * field goes out as an empty text, not as null, and the flyer key carries the event's stored flyer
 * path.
 */
#include "models/ticket_request.h"

QJsonObject TicketRequest::toJson() const
{
    return {
        {QStringLiteral("sellerUserId"), sellerUserId},
        {QStringLiteral("ticketCount"), ticketCount},
        {QStringLiteral("eventTitle"), event.title},
        {QStringLiteral("eventSlug"), event.slug.value_or(QString())},
        {QStringLiteral("eventFlyerUrl"), event.flyerPath.value_or(QString())},
        {QStringLiteral("eventDate"), event.date ? event.date->toIsoText() : QString()},
        {QStringLiteral("locationName"), event.locationName.value_or(QString())},
        {QStringLiteral("locationCity"), event.locationCity.value_or(QString())},
    };
}
