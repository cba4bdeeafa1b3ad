#include "platform/session_keys.h"

#include "platform/preferences.h"

void SessionKeys::removeSessionKeys(Preferences &preferences)
{
    for (const char *key : {token, userId, beerClientId, beerDisplayName, avatarUrl})
        preferences.remove(QString::fromLatin1(key));
}

void SessionKeys::removeDrafts(Preferences &preferences)
{
    preferences.removeWithPrefix(QString::fromLatin1(draftPrefix));
}

void SessionKeys::clearSession(Preferences &preferences)
{
    removeSessionKeys(preferences);
    removeDrafts(preferences);
}
