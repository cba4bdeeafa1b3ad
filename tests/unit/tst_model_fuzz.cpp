/*
 * Feeds two streams of JSON into every model and data reader, and checks the promises each reader
 * makes about its result. The mangled stream takes realistic server payloads from corpus(),
 * applies random byte edits and truncation through Generator::mangle, and then parses them. The
 * generated stream builds random objects and values with Generator, feeds them again with nested
 * objects under the keys readers descend into, and once more as an event with attendees for the
 * travel map. Both streams go through feedEveryReader, which asserts invariants such as no lone
 * surrogates, times that round-trip and map points that are valid. Fixed seeds make every run
 * replay the same inputs, and file-level counters feed a summary in cleanupTestCase.
 */
#include "data/beer_checkin.h"
#include "data/drink_catalog.h"
#include "data/event_location.h"
#include "data/gathering.h"
#include "data/lenient_json.h"
#include "models/band.h"
#include "models/card_body.h"
#include "models/card_event.h"
#include "models/chat_member.h"
#include "models/chat_message.h"
#include "models/chat_message_preview.h"
#include "models/chat_room.h"
#include "models/chat_user.h"
#include "models/chat_user_profile.h"
#include "models/event.h"
#include "models/event_attendee.h"
#include "models/event_band.h"
#include "models/event_travel_status.h"
#include "models/friend_overview.h"
#include "models/gathering_chat_session.h"
#include "models/location.h"
#include "models/message_deleted_event.h"
#include "models/message_edited_event.h"
#include "models/message_kinds.h"
#include "models/message_reaction_detail.h"
#include "models/mutual_data.h"
#include "models/now_playing.h"
#include "models/presence_event.h"
#include "models/public_channel.h"
#include "models/qr_poll_answer.h"
#include "models/reaction_event.h"
#include "models/recent_drinker24h.h"
#include "models/ride_request_card_data.h"
#include "models/streamer_info.h"
#include "models/ticket_offer.h"
#include "models/ticket_offer_card_data.h"
#include "models/ticket_review_card_data.h"
#include "models/typing_event.h"
#include "models/upload_result.h"
#include "models/voice_participant.h"
#include "models/voice_participants_event.h"
#include "screens/events/event_travel_map.h"
#include "utils/json_fields.h"
#include "utils/remote_image_url.h"
#include "utils/utf16_repair.h"
#include "widgets/bubble/bubble_card.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

// Throws random, truncated and mangled JSON at every reader of models/ and data/. Run it in the
// sanitizer build too (LUMTRA_SANITIZE): besides "no crash", it checks what must hold for any
// input. The benchmark build (bench_model_fuzz) runs the same with LUMTRA_FUZZ_ROUNDS rounds each.
namespace {

// Fixed seed, so every run and every sanitizer run replays the same inputs; generatedValues uses
// seed + 1 so that its stream differs from the mangled one.
constexpr quint32 seed = 20240501;
#ifdef LUMTRA_FUZZ_ROUNDS
// Both round counts take the one build-time value, so the benchmark scales each test by the same
// factor.
constexpr int mangledRounds = LUMTRA_FUZZ_ROUNDS;
constexpr int generatedRounds = LUMTRA_FUZZ_ROUNDS;
#else
// Default rounds per test. The mangled test cycles the corpus, so 4000 rounds over its 29 entries
// give each entry 137 or 138 independently mangled copies.
constexpr int mangledRounds = 4000;
constexpr int generatedRounds = 4000;
#endif
// Inputs given to the readers so far, and how many of them made a bubble's card or a travel map
// with markers.
qint64 fed = 0;
// Incremented only after BubbleCard::fromMessage returns a card, so a low figure in the summary
// means few fuzzed bodies got past the card readers.
qint64 cardsMade = 0;
// Counts only maps whose inputs hold at least one marker; maps that show just the event point are
// not counted.
qint64 travelMapsMade = 0;

// Realistic payloads for the readers: escaped and raw emoji, unpaired surrogate escapes, HTML
// entities, numbers sent as strings, comma decimals, nulls, coordinates out of range, and two
// top-level arrays. mangle edits a copy, so these texts stay intact. The function-local static
// builds the list once, on the first call.
const QList<QByteArray> &corpus()
{
    static const QList<QByteArray> texts{
        R"({"id":"m-1","chatId":"c-1","senderId":"u-1","senderName":"Alice \ud83c\udf7a","senderAvatarUrl":"//cdn/a.png",
            "body":"Hey @[Bob|u-2] \u00a0 kommst du?","type":"text","createdAt":"2024-05-01T12:00:00.123456+02:00",
            "replyToId":"m-0","replyBody":"vorher","reactions":[{"emoji":"👍","count":2},{"emoji":"🔥"}],
            "myReaction":"👍","editedAt":"2024-05-01 12:05:00","localId":"l-1","mediaUrl":"/m/1.jpg",
            "fileName":"1.jpg","fileSize":2048,"mediaWidth":800,"media_height":600.5})",
        R"({"id":"c-7","type":"group","name":"Pogo","avatar_url":"uploads/x.png","unread_count":"3","my_role":"owner",
            "last_message":{"id":"m-2","type":"ride_request_card","body":"{\"requestType\":\"seat_offer\"}"},
            "is_public":true,"is_global":"true","event_id":"e-1","partner_id":"u-3"})",
        R"({"id":"u-1","display_name":"Bob","avatar_url":"/a.png","role":"moderator","online":true,
            "transport_mode":"car","car_seats_free":3,"train_station_name":"Hbf","pickup_station_name":null})",
        R"({"id":"u-1","displayName":"Bob","avatarUrl":"a.png","isFriend":true,"online":false,
            "sellerRating":{"up":4,"down":1},"buyerRating":{"up":0}})",
        R"({"id":9,"name":"Kanal","avatar_url":"https://x/y.png","joined":true,"member_count":12,"child_count":2})",
        R"({"emoji":"🔥","count":2,"users":[{"userId":"u","displayName":"Eve","avatarUrl":"/e.png"},3]})",
        R"({"groups":[{"id":"g","name":"G","avatar_url":"/g.png"}],"events":[{"id":"e","name":"E","event_id":"1"}],
            "mutualFriends":[{"id":"f","display_name":"F"}]})",
        R"({"accepted":[{"id":"a","display_name":"A","last_seen":1714564800,"created_at":1}],"pending_in":[],
            "pending_out":[{"id":2}]})",
        R"({"chatId":"c","chatType":"group","title":"Session \ud83d"})",
        R"({"key":"k","userId":"u","clientId":"b","displayName":"D","avatarUrl":"/d.png","lastTs":1714564800,
            "isActive":true,"drinks":[{"drink":"wine","drinkSubtype":"rot","ts":1714564800}]})",
        R"({"id":7,"name":"DJ","station_id":"kellerfunk","is_live":true,"last_live":"2024-05-01T20:00:00",
            "subscribed":false,"linked_user_id":"u","linked_display_name":"L","linked_avatar_url":"/l.png"})",
        R"({"displayName":"Bob","drink":"coffee","drinkSubtype":"  LATTE ","clientId":"c"})",
        R"([0.1,0.2,0.3,0.4,0.5,0.6,1])",
        R"({"messageId":"m-1","reactions":{"🔥":2,"👍":1},"changedByUserId":"u-2","changedToEmoji":"🔥"})",
        R"({"messageId":"m-1","body":"neu \ud83d","editedAt":"2024-05-01T12:05:00Z","deletedState":"user_gone"})",
        R"({"chatId":"c-1","participants":[{"identity":"u-1","name":"Bea","avatarUrl":"//cdn/b.png"},"u-2"]})",
        R"({"chatId":"c-1","userId":"u-2","online":true})",
        R"({"id":11,"name":"AC&amp;DC","slug":"acdc","image_url":"/b.png","imageUrl":"http://x/b.png",
            "description":"M&#252;nster &#x1F37A;","genres":"Punk, Oi,,","website":"https://w","facebook_url":null,
            "instagram_url":"i","bandcamp_url":"b","spotify_url":"s","youtube_url":"y","discogs_url":"d",
            "event_count":3,"location_count":2.0})",
        R"({"station":{"listen_url":"https://x/listen/a/radio.mp3?sid=1"},"live":{"is_live":true,"streamer_name":"DJ",
            "broadcast_start":1714564800,"art":null},"now_playing":{"duration":215,"elapsed":42,
            "song":{"title":"Hafenkante","artist":"Rotz & Wasser","art":"https://x/c.png"}}})",
        R"({"id":101,"title":"Stahlkappe &amp; Rotz","slug":"stahlkappe","start_date":"2030-06-14","end_date":"2030-06-15",
            "start_time":"20:00","location_name":"Bunker","location_lat":"52.5","location_lon":13.4,"price":"12,50",
            "bands":[{"band_id":11,"band_name":"Stahlkappe","slug":"stahlkappe"},{"id":"x"}],"ticket_url":"https://t"})",
        R"({"id":"u-1","display_name":"Jule","avatar_url":null,"transport_mode":"ride_with","ride_driver_user_id":"u-2",
            "car_seats_free":"2","couch_spots_free":1,"sleep_mode":"couch_host","attending":true,"plan":{"mode":"car"}})",
        R"({"id":5,"name":"Zum Kellerloch","slug":"kellerloch","lat":"52.1","lng":13,"address":"Weg 1","city":"Berlin",
            "image_url":"/v.png","events":[{"id":1}],"website":"https://k"})",
        R"({"event_id":"101","user_id":"u-2","display_name":"Bernd","transfer_method":"post","price_eur":"12,5",
            "ticket_count_total":"3","ticket_count_available":2000000000,"mutual_friends_count":1.7,
            "has_activity":"YES ","is_mine":1})",
        R"({"requestType":"seat_offer","requesterName":"Jule","eventId":"101","eventSlug":"","eventTitle":"E",
            "eventFlyerUrl":"/f.png","eventDate":"2030-06-14","locationName":"L","seats":2,"status":"open",
            "requesterId":"u","offerId":7,"ticketCount":"2","priceEur":5.5,"rating":"up"})",
        R"({"status":"confirmed","token":"t","userId":"u","displayName":"D","needsPseudonym":false,"ok":true,
            "url":"/m/a.png","fileName":"a.png","fileSize":"12","mimeType":"image/png","expires_at":1})",
        R"({"id":"g-77","status":"active","chat_id":"chat-77","venue_name":"Dosenbar","participants":[{"user_id":"u",
            "display_name":"K","drink":"beer","drinks_since_start":"3","joined_at":1714564800}],"started_at":1714564800,
            "lat":52,"lng":"13","client_id":"c","ts":"1714564800","drink":"beer","drink_subtype":null})",
        R"({"requestId":"r-1","status":"pending","targetUserId":"u-1","sellerUserId":"u-1","buyerUserId":"u-2",
            "reviewerUserId":"u-1","userId":"u-1","eventSlug":"punk","eventId":"101","pricePerTicketEur":"12,5",
            "requestedCount":2,"requesterName":"Jule","requestType":"seat_request"})",
        R"({"id":101,"title":"T","location_lat":"52.5","location_lon":"13.4","lat":52.6,"lng":"13.5","attendees":[
            {"id":"d","display_name":"D","transport_mode":"car","pickup_station_lat":52.1,"pickup_station_lng":13.1},
            {"id":"r","display_name":"R","transport_mode":"ride_with","ride_driver_user_id":"d",
             "pickup_station_lat":52.2,"pickup_station_lng":13.2},
            {"id":"t","display_name":"T","transport_mode":"train","train_station_name":"Hbf"},
            {"id":"n","display_name":"N","transport_mode":"need_ride","pickup_station_lat":91,"pickup_station_lng":0}]})",
        R"([{"client_id":"c","display_name":"K","drink":"beer","ts":1714564800,"lat":52.5,"lng":13.4},
            {"id":1,"name":"V","lat":"x","lng":null},{"id":"g","participants":[]}])",
    };
    return texts;
}

// Keys the readers look up, in both camelCase and snake_case spellings, so that generated objects
// usually hit fields a reader actually reads instead of only random names. Generator::object picks
// from this list seven times in eight. A key listed twice is simply drawn twice as often.
const QList<const char *> &knownKeys()
{
    static const QList<const char *> keys{"id",
                                          "chatId",
                                          "chat_id",
                                          "senderId",
                                          "sender_id",
                                          "senderName",
                                          "sender_name",
                                          "senderAvatarUrl",
                                          "body",
                                          "type",
                                          "createdAt",
                                          "created_at",
                                          "replyToId",
                                          "replyBody",
                                          "replySenderName",
                                          "reactions",
                                          "myReaction",
                                          "deletedState",
                                          "editedAt",
                                          "localId",
                                          "mediaUrl",
                                          "fileName",
                                          "fileSize",
                                          "mediaWidth",
                                          "media_width",
                                          "mediaHeight",
                                          "media_height",
                                          "mediaPreviewBase64",
                                          "name",
                                          "partner_id",
                                          "avatar_url",
                                          "last_message",
                                          "unread_count",
                                          "my_role",
                                          "is_superadmin",
                                          "event_id",
                                          "is_public",
                                          "is_global",
                                          "display_name",
                                          "displayName",
                                          "role",
                                          "online",
                                          "is_friend",
                                          "transport_mode",
                                          "car_seats_free",
                                          "train_station_name",
                                          "pickup_station_name",
                                          "avatarUrl",
                                          "isFriend",
                                          "sellerRating",
                                          "buyerRating",
                                          "up",
                                          "down",
                                          "joined",
                                          "member_count",
                                          "child_count",
                                          "emoji",
                                          "count",
                                          "users",
                                          "groups",
                                          "events",
                                          "mutualFriends",
                                          "accepted",
                                          "pending_in",
                                          "pending_out",
                                          "last_seen",
                                          "chatType",
                                          "title",
                                          "drinks",
                                          "key",
                                          "userId",
                                          "clientId",
                                          "lastTs",
                                          "isActive",
                                          "drink",
                                          "drinkSubtype",
                                          "ts",
                                          "station_id",
                                          "is_live",
                                          "last_live",
                                          "subscribed",
                                          "linked_user_id",
                                          "linked_display_name",
                                          "linked_avatar_url",
                                          "requestType",
                                          "requesterName",
                                          "waveform",
                                          "samples",
                                          "amps",
                                          "duration",
                                          "voice",
                                          "audio",
                                          "highlight",
                                          "text",
                                          "message",
                                          "content",
                                          "messageId",
                                          "changedByUserId",
                                          "changedToEmoji",
                                          "participants",
                                          "identity",
                                          "slug",
                                          "image_url",
                                          "imageUrl",
                                          "description",
                                          "genres",
                                          "website",
                                          "facebook_url",
                                          "event_count",
                                          "location_count",
                                          "now_playing",
                                          "song",
                                          "live",
                                          "station",
                                          "listen_url",
                                          "art",
                                          "artist",
                                          "streamer_name",
                                          "broadcast_start",
                                          "elapsed",
                                          "start_date",
                                          "end_date",
                                          "start_time",
                                          "location_name",
                                          "location_lat",
                                          "location_lon",
                                          "price",
                                          "bands",
                                          "band_id",
                                          "band_name",
                                          "ticket_url",
                                          "ride_driver_user_id",
                                          "couch_spots_free",
                                          "sleep_mode",
                                          "attending",
                                          "plan",
                                          "lat",
                                          "lng",
                                          "address",
                                          "city",
                                          "user_id",
                                          "transfer_method",
                                          "price_eur",
                                          "ticket_count_total",
                                          "ticket_count_available",
                                          "mutual_friends_count",
                                          "has_activity",
                                          "is_mine",
                                          "eventId",
                                          "eventSlug",
                                          "eventTitle",
                                          "eventFlyerUrl",
                                          "eventDate",
                                          "locationName",
                                          "seats",
                                          "status",
                                          "requesterId",
                                          "offerId",
                                          "ticketCount",
                                          "priceEur",
                                          "rating",
                                          "token",
                                          "needsPseudonym",
                                          "ok",
                                          "url",
                                          "mimeType",
                                          "venue_name",
                                          "drinks_since_start",
                                          "joined_at",
                                          "started_at",
                                          "client_id",
                                          "drink_subtype",
                                          "requestId",
                                          "targetUserId",
                                          "sellerUserId",
                                          "buyerUserId",
                                          "reviewerUserId",
                                          "pricePerTicketEur",
                                          "requestedCount",
                                          "train_station_lat",
                                          "train_station_lng",
                                          "pickup_station_lat",
                                          "pickup_station_lng",
                                          "ride_driver_user_id",
                                          "attendees"};
    return keys;
}

// Wraps one seeded QRandomGenerator, so every draw in a test comes from a single sequence. The
// order of calls therefore fixes the inputs: adding, removing or reordering any call shifts every
// later input for that seed, and recorded failing inputs will no longer reappear at the same
// round.
class Generator
{
public:
    explicit Generator(quint32 start) : m_random(start) {}

    // Uniform integer in [0, bound); for example, below(3) yields 0, 1 or 2. Every caller keeps
    // bound positive, for example by checking that the text is not empty before drawing an offset
    // into it.
    int below(int bound) { return int(m_random.bounded(bound)); }

    // Builds a string of zero to three parts, each chosen with equal chance. A part is a known
    // tricky fragment, a single UTF-16 surrogate, or one BMP character from U+0020 to U+201F.
    // Drawing zero parts returns an empty string.
    QString text()
    {
        // Fragments aimed at particular parsers: timestamps at range extremes with fractional
        // seconds and zone offsets, relative, protocol-relative and upper-case URLs, mention
        // markup both whole and cut off, JSON-looking text for card bodies, drink and
        // deletion-state words, and numbers written as text.
        static const QList<QString> pieces{QStringLiteral("2024-05-01T12:00:00Z"),
                                           QStringLiteral("2024-05-01 12:00:00.123-02:00"),
                                           QStringLiteral("9999-12-31T23:59:59.999999+23:59"),
                                           QStringLiteral("0001-01-01T00:00:00-23:59"),
                                           QStringLiteral("//cdn/x.png"),
                                           QStringLiteral("/uploads/a.png"),
                                           QStringLiteral("HTTPS://A"),
                                           QStringLiteral("@[Bob|u]"),
                                           QStringLiteral("@[x"),
                                           QStringLiteral("???"),
                                           QStringLiteral("\"voice\""),
                                           QStringLiteral("{\"type\":\"image\"}"),
                                           QStringLiteral("[1,2,3,4,5,6]"),
                                           QStringLiteral("{"),
                                           QStringLiteral("["),
                                           QStringLiteral("\u00A0"),
                                           QStringLiteral("\n"),
                                           QStringLiteral("beer"),
                                           QStringLiteral("wine"),
                                           QStringLiteral("mexikaner"),
                                           QStringLiteral("user_gone"),
                                           QStringLiteral("3"),
                                           QStringLiteral("4.5")};
        QString result;
        const int parts = below(4);
        for (int i = 0; i < parts; ++i) {
            switch (below(3)) {
            case 0:
                result += pieces.at(below(int(pieces.size())));
                break;
            case 1:
                result += QChar(char16_t(0xD800 + below(0x800))); // any surrogate, paired or not
                break;
            default:
                // 0x20 plus below(0x2000) reaches at most 0x201F. This range includes the
                // non-breaking space and general punctuation but no surrogates, so lone surrogates
                // come only from the branch above.
                result += QChar(char16_t(0x20 + below(0x2000)));
                break;
            }
        }
        return result;
    }

    // Returns, with equal chance, a special edge value, a full-range qint64, or a two-decimal
    // number from -10000.00 to 9999.99.
    QJsonValue number()
    {
        // Specials cover both signed zeros, huge magnitudes, the qint64 limits written as doubles,
        // both infinities, NaN and the smallest denormal. Readers that convert to integers or
        // check finiteness must cope with all of them.
        static const QList<double> specials{0.0,
                                            -0.0,
                                            4.5,
                                            -3.7,
                                            1e300,
                                            -1e300,
                                            9223372036854775807.0,
                                            -9223372036854775808.0,
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::quiet_NaN(),
                                            std::numeric_limits<double>::denorm_min()};
        switch (below(3)) {
        case 0:
            return specials.at(below(int(specials.size())));
        case 1:
            // Any 64-bit pattern reinterpreted as signed, so about half of these values are
            // negative and most lie far outside any count or id range.
            return qint64(m_random.generate64());
        default:
            // below(2000000) spans 0 to 1999999. For example, 1234567 / 100 - 10000 gives 2345.67,
            // and 0 gives the minimum, -10000.00.
            return double(below(2000000)) / 100.0 - 10000.0;
        }
    }

    // Picks a random JSON value; strings take two of the seven cases. Containers add one level of
    // depth. Once depth exceeds 3, only the five scalar cases 0 to 4 remain, so nesting stops
    // growing and recursion always ends.
    QJsonValue value(int depth)
    {
        switch (below(depth > 3 ? 5 : 7)) {
        case 0:
            return QJsonValue::Null;
        case 1:
            return below(2) == 0;
        case 2:
            return number();
        case 3:
        case 4:
            return text();
        case 5: {
            QJsonArray list;
            // Zero to seven elements, each one level deeper than the array.
            const int size = below(8);
            for (int i = 0; i < size; ++i)
                list.append(value(depth + 1));
            return list;
        }
        default:
            // Case 6, reachable only while depth is at most 3; it yields a nested object one level
            // deeper.
            return object(depth + 1);
        }
    }

    // Builds zero to eleven entries. A key is random text one time in eight and a known key
    // otherwise. QJsonObject::insert replaces an existing key, so repeated draws leave fewer
    // entries and the last value wins.
    QJsonObject object(int depth)
    {
        QJsonObject result;
        const int size = below(12);
        for (int i = 0; i < size; ++i) {
            const QString key =
                below(8) == 0 ? text() : QString::fromLatin1(knownKeys().at(below(int(knownKeys().size()))));
            // Passes depth unchanged, because value() already adds a level for any container it
            // creates.
            result.insert(key, value(depth));
        }
        return result;
    }

    // A latitude or longitude, now and then off the map or not a number at all.
    QJsonValue coordinate()
    {
        // below(40001) / 100 - 200 spans -200.00 to 200.00. Most values therefore fall outside the
        // ±90 allowed for latitude, and a tenth fall outside the ±180 for longitude. One draw in
        // four is any number() instead, including NaN and the infinities.
        return below(4) == 0 ? number() : QJsonValue(double(below(40001)) / 100.0 - 200.0);
    }

    // An attendee with every field the travel map reads; ids from a small set, so that riders find
    // their drivers and some ids come twice.
    QJsonObject attendee()
    {
        // need_sleep, need_couch and walk occur only here and not in the corpus, so only this test
        // gives these modes to the travel map.
        static const QList<QString> modes{QStringLiteral("car"),        QStringLiteral("ride_with"),
                                          QStringLiteral("train"),      QStringLiteral("need_ride"),
                                          QStringLiteral("need_sleep"), QStringLiteral("need_couch"),
                                          QStringLiteral("walk")};
        // Ids and driver ids are drawn from "0" to "5". A rider can name itself as driver, name a
        // driver present in the list, or name one who is absent.
        QJsonObject result{{QStringLiteral("id"), QString::number(below(6))},
                           {QStringLiteral("display_name"), text()},
                           {QStringLiteral("transport_mode"), modes.at(below(int(modes.size())))},
                           {QStringLiteral("ride_driver_user_id"), QString::number(below(6))}};
        for (const char *key :
             {"train_station_lat", "train_station_lng", "pickup_station_lat", "pickup_station_lng"}) {
            // Each coordinate key is present three times in four, so a station may carry only one
            // of its two coordinates.
            if (below(4) != 0)
                result.insert(QLatin1StringView(key), coordinate());
        }
        for (const char *key : {"train_station_name", "pickup_station_name"}) {
            // Station names appear half the time, giving the stub geocoder in checkTravelMap start
            // texts to place.
            if (below(2) == 0)
                result.insert(QLatin1StringView(key), text());
        }
        return result;
    }

    // Applies zero to five random edits to a copy of the bytes, then truncates one time in three.
    // The result is often not valid JSON, and QJsonDocument::fromJson then returns a null
    // document; the readers receive an empty object for it.
    QByteArray mangle(QByteArray text)
    {
        // Bytes that keep edits close to JSON syntax: structure characters, digits, the letters of
        // true, false, null and of exponents, the zone letters, and the pieces of a surrogate
        // escape.
        static const QByteArray alphabet = "{}[]\":,.-+eE0123456789 tfnul\\ud83dZT";
        const int edits = below(6);
        // Stops early once the edits have deleted everything, so below is never asked for an
        // offset into an empty text.
        for (int i = 0; i < edits && !text.isEmpty(); ++i) {
            const int at = below(int(text.size()));
            switch (below(4)) {
            case 0:
                text[at] = alphabet.at(below(int(alphabet.size())));
                break;
            case 1:
                // Removes 1 to 8 bytes; QByteArray::remove clips a length that runs past the end.
                text.remove(at, 1 + below(8));
                break;
            case 2:
                // Inserts a run of 1 to 6 alphabet bytes taken from a random start. mid clips at
                // the end of the alphabet, so a start near the end gives fewer bytes.
                text.insert(at, alphabet.mid(below(int(alphabet.size())), 1 + below(6)));
                break;
            default:
                // Inserts an escaped high surrogate with no low half after it, which the readers
                // must either reject or repair.
                text.insert(at, QByteArrayLiteral("\\ud83d"));
                break;
            }
        }
        // Truncating to below(size) keeps 0 to size - 1 bytes, so it always cuts at least one byte
        // and may leave nothing at all.
        if (below(3) == 0 && !text.isEmpty())
            text.truncate(below(int(text.size())));
        return text;
    }

private:
    QRandomGenerator m_random;
};

// Walks the UTF-16 units and skips a high-low pair as one character. Any other surrogate counts as
// lone: a low unit first, or a high unit at the end or before a non-low unit. For example, D83D
// DF7A passes, while D83D alone or DF7A D83D fails.
bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return true;
    }
    return false;
}

// Everything a reader of a message promises about its texts and times, whatever came in.
void checkMessage(const ChatMessage &message)
{
    // Every text field a reader hands on must be free of lone surrogates. The text itself is the
    // failure message, so the offending string appears in the log.
    for (const QString *text : {&message.body, &message.senderName, &message.type, &message.replyBody,
                                &message.replySenderName, &message.fileName})
        QVERIFY2(!hasLoneSurrogate(*text), qPrintable(*text));
    // Only times taken from the server must round-trip: parsing the ISO form of createdAt must
    // give back the same value, so toIsoString keeps every part the parser reads.
    if (message.createdAtFromServer)
        QCOMPARE(UtcTime::parse(message.createdAt.toIsoString()), message.createdAt);
    // An avatar URL, when one is set, is never blank or whitespace.
    if (message.senderAvatarUrl)
        QVERIFY(!message.senderAvatarUrl->trimmed().isEmpty());
    // Every message yields some preview text, even one with an empty body and an unknown type.
    QVERIFY(!ChatMessagePreview::humanizeMessage(message).isEmpty());
}

// A card message as a member may send it, read for the own user `me`.
void checkBubbleCard(const QString &type, BubbleCard::Kind kind, const QString &body, const QString &me)
{
    // A bare message with only type and body set; all other fields keep their defaults.
    ChatMessage message;
    message.type = type;
    message.body = body;
    const std::optional<BubbleCard> card = BubbleCard::fromMessage(message, me);
    if (!card)
        return;
    ++cardsMade;
    // A card built for a message type must be of the matching kind, whatever the body holds.
    QCOMPARE(card->kind, kind);
    // Nobody answers for an unknown own user.
    if (me.trimmed().isEmpty())
        QVERIFY(!card->face.answerable);
}

// The event page's travel map on an event, its attendees and a geocoder that places every start
// text at `found`: whatever they hold, the map shows only points a map can show.
void checkTravelMap(const std::optional<Event> &event, const QList<EventAttendee> &attendees, MapPoint found)
{
    // Markers' pictures are fetched only for a map on screen; none is made here.
    static QNetworkAccessManager network;
    // Local owner object handed to the map state by reference; it goes out of scope when this
    // check returns.
    QObject page;
    // The first set of callbacks serves the event and attendee list by reference and ignores map
    // interaction. The second supplies a geocoder that returns `found` for any text, passes maps
    // as null, and gives pictures the shared network manager.
    auto *map = new EventTravelMapState(
        page,
        {.event = [&event]() -> const std::optional<Event> & { return event; },
         .attendees = [&attendees]() -> const QList<EventAttendee> & { return attendees; },
         .setMapInteracting = [](bool) {}},
        {.geocode = [found](QString) -> QCoro::Task<std::optional<MapPoint>> { co_return found; },
         .maps = nullptr,
         .pictures = PictureFetch(network)});
    // Drives the coroutine to completion in place, so inputs() below sees every attendee's
    // resolved point; the stub geocoder completes at once.
    QCoro::waitFor(map->resolveAttendeeMapPoints());
    // Having no inputs is acceptable and is not checked further, for example when there is no
    // event.
    const std::optional<TravelMapInputs> inputs = map->inputs();
    if (!inputs)
        return;
    if (!inputs->markers.isEmpty())
        ++travelMapsMade;
    // Even though `found` and the coordinates may be NaN, infinite or off the map, every point
    // handed on must pass isValidMapPoint. This covers the event point, each marker and both ends
    // of each route dash.
    QVERIFY(isValidMapPoint(inputs->eventPoint));
    // Markers never outnumber attendees, even when ids repeat or riders name their own id as
    // driver.
    QVERIFY(inputs->markers.size() <= attendees.size());
    for (const TravelMapMarker &marker : inputs->markers)
        QVERIFY(isValidMapPoint(marker.point));
    for (const TravelRoute::Dash &dash : inputs->lines)
        QVERIFY(isValidMapPoint(dash.from) && isValidMapPoint(dash.to));
    QVERIFY(!TravelMapData::dataKey(*inputs).isEmpty());
}

// Runs one input through every reader. `object` goes to readers of records, and `value` goes to
// readers that accept any JSON value or a list. Readers whose results carry a promise are checked;
// the others are called only to show that they return on any input. The same input is then reused
// as card message text, as attendee lists for a travel map, and as raw text for the string
// helpers.
void feedEveryReader(const QJsonObject &object, const QJsonValue &value)
{
    ++fed;
    // Rejecting an input is always allowed; the checks apply only when a reader accepts.
    if (const std::optional<ChatMessage> message = ChatMessage::fromJson(object))
        checkMessage(*message);
    if (const std::optional<ChatRoom> room = ChatRoom::fromJson(object)) {
        QVERIFY(!hasLoneSurrogate(room->name));
        // An unread_count given as JSON null must read as zero.
        QVERIFY(room->unreadCount == 0 || !object.value(u"unread_count").isNull());
        if (room->lastMessage)
            checkMessage(*room->lastMessage);
    }
    ChatMember::fromJson(object);
    ChatUser::fromJson(object);
    ChatUserProfile::fromJson(object);
    PublicChannel::fromJson(object);
    MessageReactionDetail::fromJson(object);
    MessageReactionUser::fromJson(object);
    MutualData::fromJson(object);
    MutualChat::fromJson(object);
    MutualFriend::fromJson(object);
    FriendOverview::fromJson(object);
    FriendOverviewEntry::fromJson(object);
    GatheringChatSession::fromJson(object);
    RecentDrinker24h::fromJson(object);
    RecentDrinker24hDrink::fromJson(object);
    if (const std::optional<StreamerInfo> streamer = StreamerInfo::fromJson(object))
        QVERIFY(object.contains(u"station_id"));
    // Reactions are read from the loose value, so arrays, objects, scalars and null all reach this
    // reader.
    ChatMessage::parseReactions(value);
    if (const std::optional<Band> band = Band::fromJson(object)) {
        // A set event count must come from a numeric event_count and never from a string such as
        // "3".
        if (band->eventCount)
            QVERIFY(object.value(u"event_count").isDouble());
        // An image address, when one is returned, is never blank.
        if (const std::optional<QString> address = band->imageAddress())
            QVERIFY(!address->trimmed().isEmpty());
    }
    if (const std::optional<NowPlaying> nowPlaying = NowPlaying::fromJson(object)) {
        // Now-playing data is accepted only when live is an object, null or absent.
        const QJsonValue live = object.value(u"live");
        QVERIFY(live.isObject() || live.isNull() || live.isUndefined());
        // A broadcast start must stay within ±2^53, the range a double holds exactly, even when
        // the input held a huge number or an infinity.
        if (nowPlaying->broadcastStart)
            QVERIFY(std::abs(*nowPlaying->broadcastStart) <= (qint64(1) << 53));
    }

    // Socket events: what reaches a listener always has the fields it relies on.
    PresenceEvent::fromJson(object);
    // Both states are tried on the same object. A typing event exists only when chatId and userId
    // are JSON strings, and it carries the state it was asked for.
    for (const TypingEvent::State state : {TypingEvent::State::Start, TypingEvent::State::Stop}) {
        if (const std::optional<TypingEvent> typing = TypingEvent::fromJson(object, state)) {
            QVERIFY(object.value(u"chatId").isString() && object.value(u"userId").isString());
            QCOMPARE(typing->state, state);
        }
    }
    ReactionEvent::fromJson(object);
    // A deletion needs a non-empty message id and a non-null state.
    if (const std::optional<MessageDeletedEvent> deleted = MessageDeletedEvent::fromJson(object))
        QVERIFY(!deleted->messageId.isEmpty() && !deleted->deletedState.isNull());
    if (const std::optional<MessageEditedEvent> edit = MessageEditedEvent::fromJson(object)) {
        QVERIFY(!hasLoneSurrogate(edit->body));
        if (edit->editedAt)
            QCOMPARE(UtcTime::parse(edit->editedAt->toIsoString()), edit->editedAt);
    }
    // Participants read never exceed the array's entries: unusable entries may be dropped, but
    // none are invented.
    if (const std::optional<VoiceParticipantsEvent> voice = VoiceParticipantsEvent::fromJson(object))
        QVERIFY(voice->participants.size() <= object.value(u"participants").toArray().size());

    // Events, venues, travel and tickets.
    if (const std::optional<Event> event = Event::fromJson(object)) {
        // Without a usable slug, blank ones included, slugOrId falls back to the id.
        if (!event->slug || event->slug->trimmed().isEmpty())
            QCOMPARE(event->slugOrId(), event->id);
        // A price, when one is read, is finite; the corpus's comma decimals and the generated
        // infinities probe this.
        QVERIFY(!event->price || std::isfinite(*event->price));
    }
    EventAttendee::fromJson(object);
    EventBand::fromJson(object);
    EventTravelStatus::fromJson(object);
    Location::fromJson(object);
    // TicketOffer::fromJson returns a value for any input, and its price must be finite even when
    // price_eur is infinite, NaN or text.
    const TicketOffer offer = TicketOffer::fromJson(object);
    QVERIFY(std::isfinite(offer.priceEur));
    const JsonFields fields(object);
    CardEvent::fromBody(fields);
    CardEvent::fromRow(fields);
    RideRequestCardData::fromApi(object);
    QrPollAnswer::fromJson(object);
    // Reads the upload result as if it answered an image upload.
    UploadResult::fromServerJson(object, QStringLiteral("image"));
    VoiceParticipant::fromJson(object);

    // Live drink data: records and lists, all or nothing.
    BeerCheckin::fromJson(object);
    EventLocation::fromJson(object);
    Gathering::fromJson(object);
    GatheringParticipant::fromJson(object);
    // An array value is used as the list. Any other value falls back to a one-element list holding
    // the object, so the list readers see both shapes.
    const QJsonArray list = value.isArray() ? value.toArray() : QJsonArray{object};
    BeerCheckin::listFromJson(list);
    EventLocation::listFromJson(list);
    Gathering::listFromJson(list);
    LenientJson::toDouble(value);
    LenientJson::toInt(value);
    LenientJson::toText(value);

    // The value's text form feeds the string helpers at the end, and it is one of the two card
    // bodies below.
    const QString text = jsonTextForm(value);
    // Card messages carry their JSON as the message's text.
    const QString body = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // Each of the two texts is tried as a body for all three card types and for three own-user
    // ids. The ids are empty, a single space, and the object's userId when it reads as text. This
    // checks the rule on blank ids with both an empty and a whitespace id.
    for (const QString &card : {body, text}) {
        cardBodyObject(card);
        RideRequestCardData::fromMessageBody(card);
        TicketOfferCardData::fromMessageBody(card);
        TicketReviewCardData::fromMessageBody(card);
        for (const QString &me : {QString(), QStringLiteral(" "),
                                  LenientJson::toText(object.value(u"userId")).value_or(QString())}) {
            checkBubbleCard(MessageType::rideRequestCard, BubbleCard::Kind::RideRequest, card, me);
            checkBubbleCard(MessageType::ticketOfferCard, BubbleCard::Kind::TicketOffer, card, me);
            checkBubbleCard(MessageType::ticketReviewCard, BubbleCard::Kind::TicketReview, card, me);
        }
    }
    QList<EventAttendee> attendees;
    // Attendees come from both the list and the object's attendees array. Entries that are not
    // objects become empty objects through toObject and are offered to the reader like any other.
    for (const QJsonArray &entries : {list, object.value(u"attendees").toArray()}) {
        for (const QJsonValue &entry : entries) {
            if (std::optional<EventAttendee> attendee = EventAttendee::fromJson(entry.toObject()))
                attendees.append(*attendee);
        }
    }
    // The event may be absent. The geocoder's answer is the object's lat and lng read leniently,
    // so with generated coordinates it often lies off the map.
    checkTravelMap(
        Event::fromJson(object), attendees,
        {LenientJson::toDouble(object.value(u"lat")), LenientJson::toDouble(object.value(u"lng"))});
    // Preview text is never empty, even for an empty body.
    QVERIFY(!ChatMessagePreview::humanizeBody(text, text).isEmpty());
    // sanitizeUtf16 must leave no lone surrogate, whatever text() or mangle put into the text.
    QVERIFY(!hasLoneSurrogate(sanitizeUtf16(text)));
    normalizeRemoteImageUrl(text);
    // Any text that parses as a time must round-trip through its ISO form. The local-time parse
    // below is called only to show that it returns.
    if (const std::optional<UtcTime> time = UtcTime::parse(text))
        QCOMPARE(UtcTime::parse(time->toIsoString()), time);
    UtcTime::parse(text, UtcTime::MissingZone::LocalTime);
    DrinkCatalog::displayLabel(text, text);
    // The drink emoji is exactly one code point for any drink and subtype text, unknown ones
    // included; toUcs4 counts a surrogate pair as one.
    QCOMPARE(DrinkCatalog::emoji(text, text).toUcs4().size(), 1);
}

} // namespace

// Two data-free test slots, each with its own seeded Generator, so either test reproduces on its
// own. After a failure inside feedEveryReader, QFAIL prints the input and ends the loop at the
// first failing round.
class TestModelFuzz : public QObject
{
    Q_OBJECT
private slots:
    void mangledServerJson()
    {
        Generator generator(seed);
        for (int round = 0; round < mangledRounds; ++round) {
            // round % size takes the corpus entries in turn, and mangle works on a copy of the
            // entry.
            const QByteArray text = generator.mangle(corpus().at(round % corpus().size()));
            // Broken text gives a null document, whose object() and array() are empty.
            const QJsonDocument document = QJsonDocument::fromJson(text);
            // For an array document, object() is empty, so the record readers get an empty object
            // while the list readers get the array.
            const QJsonValue value =
                document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
            feedEveryReader(document.object(), value);
            // QVERIFY in a helper only returns from that helper, so the loop checks the failure
            // flag itself to stop and report the input.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("input: ") + QString::fromUtf8(text)));
        }
    }

    void generatedValues()
    {
        Generator generator(seed + 1);
        for (int round = 0; round < generatedRounds; ++round) {
            // object and value are independent draws, so the record readers and the loose-value
            // readers see unrelated data.
            const QJsonObject object = generator.object(0);
            const QJsonValue value = generator.value(0);
            feedEveryReader(object, value);
            // Nested where readers look for objects and lists.
            QJsonObject nested = object;
            // Depth-1 objects go under the keys that the room, now-playing and live readers
            // descend into, and the loose value goes in as reactions.
            nested.insert(QStringLiteral("last_message"), generator.object(1));
            nested.insert(QStringLiteral("reactions"), value);
            nested.insert(QStringLiteral("now_playing"), generator.object(1));
            nested.insert(QStringLiteral("live"), generator.object(1));
            // The value is an object here, so the list readers receive the nested object as a
            // one-element list.
            feedEveryReader(nested, object);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("input: ") +
                                 QString::fromUtf8(QJsonDocument(nested).toJson())));
            // An event page's travel map: the venue, where the geocoder places start texts, and
            // the attendees.
            QJsonObject event = object;
            // A random number as the id, which may be NaN, infinite, fractional or huge.
            event.insert(QStringLiteral("id"), generator.number());
            event.insert(QStringLiteral("location_lat"), generator.coordinate());
            event.insert(QStringLiteral("location_lon"), generator.coordinate());
            // lat and lng become the geocoder's answer for this event's travel map in
            // feedEveryReader.
            event.insert(QStringLiteral("lat"), generator.coordinate());
            event.insert(QStringLiteral("lng"), generator.coordinate());
            QJsonArray attendees;
            // Zero to seven attendees drawn from the small id set.
            for (int count = generator.below(8); count > 0; --count)
                attendees.append(generator.attendee());
            event.insert(QStringLiteral("attendees"), attendees);
            // The event is both record and value, so attendees are gathered from the event itself,
            // as a one-element list, and from its attendees array.
            feedEveryReader(event, event);
            if (QTest::currentTestFailed())
                QFAIL(
                    qPrintable(QStringLiteral("input: ") + QString::fromUtf8(QJsonDocument(event).toJson())));
        }
    }

    void cleanupTestCase()
    {
        // Printed once, after both slots have run, so the counts add up both tests.
        qInfo("%lld inputs fed to the readers: %lld cards, %lld travel maps with markers", fed, cardsMade,
              travelMapsMade);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication rather than a GUI application for the test run.
QTEST_GUILESS_MAIN(TestModelFuzz)
#include "tst_model_fuzz.moc"
