/*
 * Clears the signed-in session from the preferences: first the fixed session keys one by one, then
 * every key under the draft prefix.
 */
#include "platform/session_keys.h"

#include "platform/preferences.h"

void SessionKeys::removeSessionKeys(Preferences &preferences)
{
    for (QLatin1StringView key : {token, userId, beerClientId, beerDisplayName, avatarUrl})
        preferences.remove(key);
}

void SessionKeys::removeDrafts(Preferences &preferences)
{
    preferences.removeWithPrefix(draftPrefix);
}

void SessionKeys::clearSession(Preferences &preferences)
{
    removeSessionKeys(preferences);
    removeDrafts(preferences);
}
