/*
 * Builds in-app location strings from ids and query pairs, and reads ids back out of them. Ids are
 * percent-encoded as one path segment and query values are encoded, while query names go in as
 * they are.
 */
#include "navigation/app_locations.h"

#include "api/url_encoding.h"
#include "navigation/route_location.h"

namespace {

// Appends the pairs in the given order, the first after '?' and the rest after '&'; an empty query
// returns the location unchanged. Example: title "Party" and chatType "group" append
// "?title=Party&chatType=group" to the path.
QString withQuery(QString location, const AppLocations::Query &query)
{
    QChar separator = QLatin1Char('?');
    for (const auto &[name, value] : query) {
        location += separator + name + QLatin1Char('=') + encodeQueryValue(value);
        separator = QLatin1Char('&');
    }
    return location;
}

// The second segment of `location` when its first is `first`, decoded.
std::optional<QString> secondSegment(const QString &location, QLatin1StringView first)
{
    const QStringList segments = RouteLocation::parse(location).segments;
    // Fewer than two segments, a different first segment or an empty id each give none, so "/chat"
    // alone yields nothing.
    if (segments.size() < 2 || segments.first() != first || segments.at(1).isEmpty())
        return std::nullopt;
    return segments.at(1);
}

} // namespace

namespace AppLocations {

QString chat(const QString &chatId, const Query &query)
{
    return withQuery(QStringLiteral("/chat/") + encodePathSegment(chatId), query);
}

QString chat(const OpenChatArgs &args)
{
    // The avatar key goes last and only when it is set, so a chat without a picture gets just
    // title and chatType.
    Query query{{QLatin1StringView("title"), args.title}, {QLatin1StringView("chatType"), args.chatType}};
    if (args.avatarUrl)
        query.append({QLatin1StringView("avatarUrl"), *args.avatarUrl});
    return chat(args.chatId, query);
}

QString chatDetail(const QString &chatId, const Query &query)
{
    return withQuery(QStringLiteral("/chat/") + encodePathSegment(chatId) + QStringLiteral("/detail"), query);
}

QString event(const QString &slugOrId)
{
    return QStringLiteral("/events/") + encodePathSegment(slugOrId);
}

QString band(const QString &slugOrId)
{
    return QStringLiteral("/bands/") + encodePathSegment(slugOrId);
}

QString venue(const QString &slugOrId)
{
    return QStringLiteral("/locations/") + encodePathSegment(slugOrId);
}

std::optional<QString> chatIdIn(const QString &location)
{
    return secondSegment(location, QLatin1StringView("chat"));
}

std::optional<QString> eventSlugIn(const QString &location)
{
    return secondSegment(location, QLatin1StringView("events"));
}

} // namespace AppLocations
