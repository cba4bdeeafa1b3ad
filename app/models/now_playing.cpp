/*
 * Reads a station's now-playing answer into a NowPlaying record, and builds the placeholder record
 * shown before any answer. fromJson splits the answer into its now_playing, live and station
 * objects and reads each through its own JsonFields. A missing object becomes an empty one, so its
 * fields read as absent. Before the result is taken, the failures of the now_playing and live
 * readers are folded into the outer reader.
 */
#include "models/now_playing.h"

#include "utils/json_fields.h"

namespace {

// A whole number the stations' JavaScript could have written exactly: at most 2^53 either way.
std::optional<qint64> exactWholeNumber(JsonFields &fields, JsonFields::Keys keys)
{
    // A number beyond the limit is reported through `fields` and dropped. For example, 2^53
    // passes, while 2^54 fails and the caller gets none.
    std::optional<qint64> number = fields.optionalInteger(keys);
    if (number && std::abs(*number) > (qint64(1) << 53)) {
        // The message names only the first of `keys`.
        fields.fail(QStringLiteral("\"%1\" is beyond 2^53").arg(QLatin1StringView(*keys.begin())));
        number.reset();
    }
    return number;
}

} // namespace

NowPlaying NowPlaying::defaultRecord()
{
    // Uses the same name and tagline as the first entry of the radio station table.
    return unknown(QStringLiteral("RADIO-KALVORY"), QStringLiteral("Oi! Punk & Ska"));
}

NowPlaying NowPlaying::unknown(const QString &stationName, const QString &tagline)
{
    NowPlaying record;
    record.title = stationName;
    record.artist = tagline;
    return record;
}

std::optional<NowPlaying> NowPlaying::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields answer(json);
    const QJsonObject current = answer.optionalObject({"now_playing"}).value_or(QJsonObject());
    const QJsonObject live = answer.optionalObject({"live"}).value_or(QJsonObject());
    const QJsonObject station = answer.optionalObject({"station"}).value_or(QJsonObject());

    JsonFields currentFields(current);
    const QJsonObject song = currentFields.optionalObject({"song"}).value_or(QJsonObject());
    // Duration and elapsed are read only for their checks. A bad value fails the whole answer,
    // though the record keeps neither.
    exactWholeNumber(currentFields, {"duration"});
    exactWholeNumber(currentFields, {"elapsed"});

    JsonFields liveFields(live);
    JsonFields songFields(song);
    NowPlaying record;
    record.title = songFields.textForm({"title"});
    record.artist = songFields.textForm({"artist"});
    record.isLive = liveFields.exactlyTrue({"is_live"});
    // The live show's art is used only while live. When the answer is not live, or a live answer
    // has no art, the next step falls back to the song's art.
    record.art = record.isLive ? liveFields.optionalTextForm({"art"}) : std::nullopt;
    if (!record.art)
        record.art = songFields.optionalTextForm({"art"});
    record.streamerName = liveFields.optionalTextForm({"streamer_name"});
    record.broadcastStart = exactWholeNumber(liveFields, {"broadcast_start"});
    record.listenUrl = JsonFields(station).optionalTextForm({"listen_url"});

    // Copies the inner readers' errors into `answer`, so that `answer.result` sees them.
    for (const JsonFields *part : {&currentFields, &liveFields}) {
        if (part->failed())
            answer.fail(part->error());
    }
    return answer.result(std::move(record), error);
}
