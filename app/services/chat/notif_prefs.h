#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Preferences;

namespace Notif {
Q_NAMESPACE
// How loudly something notifies; stored by name.
enum class NotifLevel { loud, silent, off };
Q_ENUM_NS(NotifLevel)
} // namespace Notif
using Notif::NotifLevel;

// The notification levels the user chose, kept in the preferences, and which one applies.
class NotifPrefs
{
public:
    explicit NotifPrefs(Preferences &preferences);

    static QString nameOf(NotifLevel level);
    // "silent" and "off" exactly; any other text is loud.
    static NotifLevel levelFromText(const QString &text);

    NotifLevel getDirect() const;
    NotifLevel getGroups() const;
    NotifLevel getRegionalGroups() const;
    NotifLevel getGlobalGroup() const;
    NotifLevel getBeerFriend() const;
    NotifLevel getBeerGroup() const;
    NotifLevel getBeerAll() const;

    void setDirect(NotifLevel level);
    void setGroups(NotifLevel level);
    void setRegionalGroups(NotifLevel level);
    void setGlobalGroup(NotifLevel level);
    void setBeerFriend(NotifLevel level);
    void setBeerGroup(NotifLevel level);
    void setBeerAll(NotifLevel level);

    // The stored override as written, or "default".
    QString getChatOverrideRaw(const QString &chatId) const;
    // "default" removes the override; anything else is stored as given.
    void setChatOverride(const QString &chatId, const QString &value);
    std::optional<NotifLevel> getChatOverride(const QString &chatId) const;

    void setChatMetaFlags(const QString &chatId, bool isGlobal, bool isPublic);
    bool getChatMetaIsGlobal(const QString &chatId) const;
    bool getChatMetaIsPublic(const QString &chatId) const;

    NotifLevel effectiveChatLevel(const QString &chatId, const QString &chatType, bool isGlobal,
                                  bool isPublic) const;
    NotifLevel effectiveBeerLevel(const QString &action, const QString &relation) const;

private:
    NotifLevel get(QLatin1StringView key, NotifLevel fallback) const;
    void set(QLatin1StringView key, NotifLevel level);

    Preferences &m_preferences;
};
