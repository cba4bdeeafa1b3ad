/*
 * Reads an event from a server JSON object and HTML-decodes its title, location name and
 * description. Most fields accept several alternative keys, and date texts become EventDate
 * values. All reads share one JsonFields reader, and its recorded failures decide what `result`
 * returns. `slugOrId` picks the key that the event page is addressed by.
 */
#include "models/event.h"

#include "utils/html_decoder.h"
#include "utils/json_fields.h"

namespace {

// An absent date gives none without failing; a present one is taken in its text form and whatever
// EventDate::parse makes of it is returned.
std::optional<EventDate> readDate(const JsonFields &fields, JsonFields::Keys keys)
{
    const std::optional<QString> text = fields.optionalTextForm(keys);
    if (!text)
        return std::nullopt;
    return EventDate::parse(*text);
}

} // namespace

std::optional<Event> Event::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    Event event;
    event.bands = fields.records<EventBand>({"bands"}, JsonFields::ListRule::ObjectsIfList);
    event.id = fields.textForm({"id"});
    event.title = decodeHtml(fields.optionalTextForm({"title", "name"}));
    event.slug = fields.optionalTextForm({"slug"});
    event.date = readDate(fields, {"start_date", "date"});
    event.startTime = fields.optionalTextForm({"start_time", "time_start"});
    event.endTime = fields.optionalTextForm({"end_time", "time_end"});
    event.locationId = fields.optionalTextForm({"location_id"});
    event.locationName = decodeHtml(fields.optionalTextForm({"location_name", "venue"}));
    event.locationSlug = fields.optionalTextForm({"location_slug"});
    event.locationImageUrl = fields.optionalTextForm({"location_image_url"});
    event.locationCity = fields.optionalTextForm({"location_city"});
    event.locationRoad = fields.optionalTextForm({"location_road", "location_street"});
    event.locationLat = fields.optionalTextForm({"location_lat"});
    event.locationLon = fields.optionalTextForm({"location_lon", "location_lng"});
    event.flyerPath = fields.optionalTextForm({"flyerPath", "flyer_path", "flyer", "flyer_url", "image"});
    event.description = decodeHtml(fields.optionalTextForm({"description", "content"}));
    event.ticketUrl = fields.optionalTextForm({"ticket_url"});
    event.price = fields.optionalFiniteNumber({"price"});
    event.currency = fields.optionalTextForm({"currency"});
    event.endDate = readDate(fields, {"end_date"});
    return fields.result(std::move(event), error);
}

QString Event::slugOrId() const
{
    // A slug of only spaces counts as blank, e.g. slug "  " with id "42" gives "42"; a slug that
    // is not blank is returned untrimmed.
    return slug && !slug->trimmed().isEmpty() ? *slug : id;
}
