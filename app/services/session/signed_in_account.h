#pragma once

#include <QString>

#include <optional>

class Preferences;

// Who the member is, as the signed-in session stored it: the one place that knows the session's
// preference keys for the pages. Reads the store each time, so it always tells the current
// session; without a store (tests, early start) there is no account.
class SignedInAccount
{
public:
    explicit SignedInAccount(Preferences *preferences) : m_preferences(preferences) {}

    // The member's id on the chat server ("chat_user_id").
    std::optional<QString> userId() const;
    // The pseudonym ("beer_display_name"); empty without one.
    QString displayName() const;
    // The name the chat server knows ("chat_display_name"), kept across sessions.
    std::optional<QString> chatDisplayName() const;
    std::optional<QString> avatarUrl() const;
    // The member's id on the drink server ("beer_client_id").
    std::optional<QString> clientId() const;

    void setUserId(const QString &userId);
    void setDisplayName(const QString &name);
    void setAvatarUrl(const QString &url);

private:
    std::optional<QString> stored(QLatin1StringView key) const;
    void store(QLatin1StringView key, const QString &value);

    Preferences *m_preferences;
};
