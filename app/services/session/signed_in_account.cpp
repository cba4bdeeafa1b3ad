/*
 * Reads and writes the account fields of the signed-in session as strings in the preferences
 * store, each getter and setter bound to one SessionKeys key.
 */
#include "services/session/signed_in_account.h"

#include "platform/preferences.h"
#include "platform/session_keys.h"

std::optional<QString> SignedInAccount::userId() const
{
    return stored(SessionKeys::userId);
}

QString SignedInAccount::displayName() const
{
    // A missing pseudonym reads as an empty string rather than as absent.
    return stored(SessionKeys::beerDisplayName).value_or(QString());
}

std::optional<QString> SignedInAccount::chatDisplayName() const
{
    return stored(SessionKeys::chatDisplayName);
}

std::optional<QString> SignedInAccount::avatarUrl() const
{
    return stored(SessionKeys::avatarUrl);
}

std::optional<QString> SignedInAccount::clientId() const
{
    return stored(SessionKeys::beerClientId);
}

void SignedInAccount::setUserId(const QString &userId)
{
    store(SessionKeys::userId, userId);
}

void SignedInAccount::setDisplayName(const QString &name)
{
    store(SessionKeys::beerDisplayName, name);
}

void SignedInAccount::setAvatarUrl(const QString &url)
{
    store(SessionKeys::avatarUrl, url);
}

std::optional<QString> SignedInAccount::stored(QLatin1StringView key) const
{
    // Every getter goes through here, so without a store every field reads as absent.
    return m_preferences ? m_preferences->getString(key) : std::nullopt;
}

void SignedInAccount::store(QLatin1StringView key, const QString &value)
{
    // Without a store a write is dropped without notice, matching reads that return nothing.
    if (m_preferences)
        m_preferences->setString(key, value);
}
