#pragma once

#include <QLatin1StringView>

// The program's fixed in-app locations, one name each; routes with path parameters
// ("/chat/:chatId") stay patterns in the route table.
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
} // namespace AppLocations
