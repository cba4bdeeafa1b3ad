/*
 * Reads one band of the line-up, taking each field under either its own key or a band_-prefixed
 * key, with the name HTML-decoded.
 */
#include "models/event_band.h"

#include "utils/html_decoder.h"
#include "utils/json_fields.h"

std::optional<EventBand> EventBand::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    EventBand band;
    band.id = fields.textForm({"id", "band_id"});
    band.name = decodeHtml(fields.optionalTextForm({"name", "band_name"}));
    band.slug = fields.optionalTextForm({"slug", "band_slug"});
    return fields.result(std::move(band), error);
}
