/*
 * Removes the session's five keys and every key starting with the draft prefix from preferences.
 */
#include "services/session_keys.h"

#include "platform/preferences.h"

void SessionKeys::clearSession(Preferences &preferences)
{
    for (const char *key : {token, userId, beerClientId, beerDisplayName, avatarUrl})
        preferences.remove(QString::fromLatin1(key));
    preferences.removeWithPrefix(QString::fromLatin1(draftPrefix));
}
