#pragma once

#include "platform/platform_export.h"

#include <QLatin1StringView>

class Preferences;

// The preference keys of the signed-in session.
namespace SessionKeys {
inline constexpr QLatin1StringView token{"chat_jwt"};
inline constexpr QLatin1StringView userId{"chat_user_id"};
inline constexpr QLatin1StringView beerClientId{"beer_client_id"};
inline constexpr QLatin1StringView beerDisplayName{"beer_display_name"};
inline constexpr QLatin1StringView avatarUrl{"chat_avatar_url"};
inline constexpr QLatin1StringView deviceId{"device_id"};
inline constexpr QLatin1StringView chatDisplayName{"chat_display_name"};
inline constexpr QLatin1StringView draftPrefix{"chat_draft_"};

// Removes "chat_jwt", "chat_user_id", "beer_client_id", "beer_display_name" and
// "chat_avatar_url", in this order.
LUMTRA_PLATFORM_EXPORT void removeSessionKeys(Preferences &preferences);
// Removes every composer draft.
LUMTRA_PLATFORM_EXPORT void removeDrafts(Preferences &preferences);
// Both of the above; "device_id" and "chat_display_name" outlive sessions.
LUMTRA_PLATFORM_EXPORT void clearSession(Preferences &preferences);
} // namespace SessionKeys
