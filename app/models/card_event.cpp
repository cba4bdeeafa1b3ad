/*
 * Reads the event that a request card names, from message bodies with camel-case keys or server
 * rows with snake-case keys, and turns it into a reduced Event. Blank slugs and flyer addresses
 * count as absent.
 */
#include "models/card_event.h"

namespace {

std::optional<QString> unlessBlank(const std::optional<QString> &text)
{
    // A text of only white space counts as absent too: "  " gives none.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

CardEvent CardEvent::fromBody(const JsonFields &fields)
{
    CardEvent event;
    event.id = fields.textForm({"eventId"});
    event.slug = fields.optionalTextForm({"eventSlug"});
    // When no title is sent, the default "Event" passed as fallback stays.
    event.title = fields.textForm({"eventTitle"}, event.title);
    event.flyerUrl = fields.optionalTextForm({"eventFlyerUrl"});
    event.date = fields.optionalTextForm({"eventDate"});
    event.locationName = fields.optionalTextForm({"locationName"});
    event.locationCity = fields.optionalTextForm({"locationCity"});
    return event;
}

CardEvent CardEvent::fromRow(const JsonFields &fields)
{
    CardEvent event;
    event.id = fields.textForm({"event_id"});
    event.slug = fields.optionalTextForm({"event_slug"});
    event.title = fields.textForm({"event_title"}, event.title);
    event.flyerUrl = fields.optionalTextForm({"event_flyer_url"});
    event.date = fields.optionalTextForm({"event_date"});
    event.locationName = fields.optionalTextForm({"location_name"});
    event.locationCity = fields.optionalTextForm({"location_city"});
    return event;
}

QString CardEvent::slugOrId() const
{
    // A blank slug falls back to the id: slug "  " with id "42" gives "42".
    return unlessBlank(slug).value_or(id);
}

Event CardEvent::toEvent() const
{
    Event event;
    event.id = id;
    event.title = title;
    event.slug = unlessBlank(slug);
    // The sent date is trimmed before parsing. Without one, the event keeps its default date.
    if (date)
        event.date = EventDate::parse(date->trimmed());
    event.locationName = locationName;
    event.locationCity = locationCity;
    event.flyerPath = unlessBlank(flyerUrl);
    return event;
}
