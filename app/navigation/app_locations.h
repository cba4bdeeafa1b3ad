#pragma once

#include "models/open_chat_args.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The program's in-app locations: the fixed ones, one name each, and builders for those with a
// path parameter ("/chat/:chatId" in the route table). Ids go in encoded as one segment.
namespace AppLocations {
inline constexpr QLatin1StringView home{"/"};
inline constexpr QLatin1StringView events{"/events"};
// The venues page.
inline constexpr QLatin1StringView locations{"/locations"};
inline constexpr QLatin1StringView chats{"/chats"};
inline constexpr QLatin1StringView friends{"/friends"};
inline constexpr QLatin1StringView wunschbox{"/wunschbox"};
inline constexpr QLatin1StringView streamers{"/moderatoren"};
inline constexpr QLatin1StringView settings{"/settings"};
inline constexpr QLatin1StringView adminStreamers{"/admin/streamers"};
inline constexpr QLatin1StringView adminRadioWebhooks{"/admin/radio-webhooks"};
inline constexpr QLatin1StringView login{"/login"};
inline constexpr QLatin1StringView oauthLogin{"/oauth-login"};
inline constexpr QLatin1StringView choosePseudonym{"/choose-pseudonym"};
inline constexpr QLatin1StringView qrLogin{"/qr-login"};
inline constexpr QLatin1StringView qrScanLogin{"/qr-scan-login"};
// The route table's patterns of the locations with a path parameter.
inline constexpr QLatin1StringView chatPattern{"/chat/:chatId"};
inline constexpr QLatin1StringView chatDetailPattern{"/chat/:chatId/detail"};
inline constexpr QLatin1StringView eventPattern{"/events/:slug"};
inline constexpr QLatin1StringView bandPattern{"/bands/:slug"};
inline constexpr QLatin1StringView venuePattern{"/locations/:slug"};

// Query values in the order given, each percent-encoded.
using Query = QList<std::pair<QLatin1StringView, QString>>;

// "/chat/<id>" with `query`.
QString chat(const QString &chatId, const Query &query = {});
// The chat a list opens: its title, type and, when it has one, its picture.
QString chat(const OpenChatArgs &args);
// "/chat/<id>/detail" with `query`.
QString chatDetail(const QString &chatId, const Query &query);
QString event(const QString &slugOrId);
// "/bands/<slug or id>".
QString band(const QString &slugOrId);
// "/locations/<slug or id>": one venue.
QString venue(const QString &slugOrId);

// The chat id in a chat's location ("/chat/<id>" and below), decoded; none elsewhere.
std::optional<QString> chatIdIn(const QString &location);
// The event's slug or id in an event's location ("/events/<slug>" and below), decoded.
std::optional<QString> eventSlugIn(const QString &location);
} // namespace AppLocations
