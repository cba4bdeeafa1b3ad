/*
 * Builds a Band from the server's JSON object and derives its picture address. Every field goes
 * through one JsonFields reader, which also collects failures such as a genres list that holds a
 * non-text. The reader's result then decides whether a band comes back at all. Name and
 * description pass through decodeHtml. The image address is worked out from imageUrl only when
 * asked for.
 */
#include "models/band.h"

#include "utils/html_decoder.h"
#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

#include <QJsonArray>

namespace {

// A list must hold only texts; one text is a comma-separated list; anything else is no genre.
QStringList readGenres(JsonFields &fields)
{
    const QJsonValue value = fields.first({"genres"});
    QStringList genres;
    if (value.isArray()) {
        const QJsonArray entries = value.toArray();
        for (const QJsonValue &entry : entries) {
            if (!entry.isString()) {
                // The failure is recorded on the caller's reader, so Band::fromJson reports it
                // through fields.result. The genres read so far are dropped.
                fields.fail(QStringLiteral("\"genres\" holds a non-text"));
                return {};
            }
            genres.append(entry.toString());
        }
    } else if (value.isString() && !value.toString().isEmpty()) {
        // Pieces are trimmed but not filtered: "rock, metal" gives "rock" and "metal", while
        // "rock,,metal" keeps an empty middle genre.
        const QStringList pieces = value.toString().split(u',');
        for (const QString &piece : pieces)
            genres.append(piece.trimmed());
    }
    return genres;
}

} // namespace

std::optional<Band> Band::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    Band band;
    band.id = fields.textForm({"id"});
    band.name = decodeHtml(fields.optionalTextForm({"name"}));
    band.slug = fields.optionalTextForm({"slug"});
    // Both key spellings are accepted for the image.
    band.imageUrl = fields.optionalTextForm({"image_url", "imageUrl"});
    band.description = decodeHtml(fields.optionalTextForm({"description"}));
    band.genres = readGenres(fields);
    band.website = fields.optionalTextForm({"website"});
    band.facebookUrl = fields.optionalTextForm({"facebook_url"});
    band.instagramUrl = fields.optionalTextForm({"instagram_url"});
    band.bandcampUrl = fields.optionalTextForm({"bandcamp_url"});
    band.spotifyUrl = fields.optionalTextForm({"spotify_url"});
    band.youtubeUrl = fields.optionalTextForm({"youtube_url"});
    band.discogsUrl = fields.optionalTextForm({"discogs_url"});
    band.eventCount = fields.optionalInteger({"event_count"});
    band.locationCount = fields.optionalInteger({"location_count"});
    // The band is returned or withheld depending on what the shared reader recorded, including a
    // failure from readGenres.
    return fields.result(std::move(band), error);
}

std::optional<QString> Band::imageAddress() const
{
    return prefixedSiteImageUrl(imageUrl);
}
