#pragma once

#include "platform/platform_export.h"

class Preferences;

// The preference keys of the signed-in session.
namespace SessionKeys {
inline constexpr const char *token = "chat_jwt";
inline constexpr const char *userId = "chat_user_id";
inline constexpr const char *beerClientId = "beer_client_id";
inline constexpr const char *beerDisplayName = "beer_display_name";
inline constexpr const char *avatarUrl = "chat_avatar_url";
inline constexpr const char *deviceId = "device_id";
inline constexpr const char *chatDisplayName = "chat_display_name";
inline constexpr const char *draftPrefix = "chat_draft_";

// Removes "chat_jwt", "chat_user_id", "beer_client_id", "beer_display_name" and
// "chat_avatar_url", in this order.
LUMTRA_PLATFORM_EXPORT void removeSessionKeys(Preferences &preferences);
// Removes every composer draft.
LUMTRA_PLATFORM_EXPORT void removeDrafts(Preferences &preferences);
// Both of the above; "device_id" and "chat_display_name" outlive sessions.
LUMTRA_PLATFORM_EXPORT void clearSession(Preferences &preferences);
} // namespace SessionKeys
