/*
 * Maps notification levels to and from their stored names and keeps them in the preferences under
 * fixed keys: one per category, plus per-chat keys built from the chat id. Category getters fall
 * back to a per-category default when nothing is stored. Per-chat overrides are kept as raw text,
 * and "default" means none. effectiveChatLevel picks a chat's level: its override first, then a
 * category. effectiveBeerLevel picks by action and relation.
 */
#include "services/chat/notif_prefs.h"

#include "models/chat_room.h"
#include "platform/preferences.h"

namespace {

constexpr QLatin1StringView directKey{"notif_direct"};
constexpr QLatin1StringView groupsKey{"notif_groups"};
constexpr QLatin1StringView regionalGroupsKey{"notif_regional_groups"};
constexpr QLatin1StringView globalGroupKey{"notif_global_group"};
constexpr QLatin1StringView beerFriendsKey{"notif_beer_friends"};
constexpr QLatin1StringView beerGroupKey{"notif_beer_group"};
constexpr QLatin1StringView beerAllKey{"notif_beer_all"};

// Means "no per-chat override". setChatOverride removes the key instead of writing it, but a
// stored "default" still reads as no override.
const QString overrideDefault = QStringLiteral("default");

QString overrideKey(const QString &chatId)
{
    return QStringLiteral("notif_chat_") + chatId;
}

QString publicKey(const QString &chatId)
{
    return QStringLiteral("notif_chat_meta_public_") + chatId;
}

QString globalKey(const QString &chatId)
{
    return QStringLiteral("notif_chat_meta_global_") + chatId;
}

} // namespace

NotifPrefs::NotifPrefs(Preferences &preferences) : m_preferences(preferences) {}

// Loud is returned after the switch, so any value outside the three enumerators is also named
// "loud".
QString NotifPrefs::nameOf(NotifLevel level)
{
    switch (level) {
    case NotifLevel::silent:
        return QStringLiteral("silent");
    case NotifLevel::off:
        return QStringLiteral("off");
    case NotifLevel::loud:
        break;
    }
    return QStringLiteral("loud");
}

NotifLevel NotifPrefs::levelFromText(const QString &text)
{
    if (text == QLatin1StringView("silent"))
        return NotifLevel::silent;
    if (text == QLatin1StringView("off"))
        return NotifLevel::off;
    return NotifLevel::loud;
}

// Only a missing key gives the fallback. Stored text that matches no name reads as loud, because
// matching is case-sensitive: a stored "Off" gives loud.
NotifLevel NotifPrefs::get(QLatin1StringView key, NotifLevel fallback) const
{
    const std::optional<QString> stored = m_preferences.getString(key);
    return stored ? levelFromText(*stored) : fallback;
}

void NotifPrefs::set(QLatin1StringView key, NotifLevel level)
{
    m_preferences.setString(key, nameOf(level));
}

// Defaults: direct, beer friend and beer group are loud; groups, regional groups and beer-all are
// silent; the global group is off.
NotifLevel NotifPrefs::getDirect() const
{
    return get(directKey, NotifLevel::loud);
}
NotifLevel NotifPrefs::getGroups() const
{
    return get(groupsKey, NotifLevel::silent);
}
NotifLevel NotifPrefs::getRegionalGroups() const
{
    return get(regionalGroupsKey, NotifLevel::silent);
}
NotifLevel NotifPrefs::getGlobalGroup() const
{
    return get(globalGroupKey, NotifLevel::off);
}
NotifLevel NotifPrefs::getBeerFriend() const
{
    return get(beerFriendsKey, NotifLevel::loud);
}
NotifLevel NotifPrefs::getBeerGroup() const
{
    return get(beerGroupKey, NotifLevel::loud);
}
NotifLevel NotifPrefs::getBeerAll() const
{
    return get(beerAllKey, NotifLevel::silent);
}

void NotifPrefs::setDirect(NotifLevel level)
{
    set(directKey, level);
}
void NotifPrefs::setGroups(NotifLevel level)
{
    set(groupsKey, level);
}
void NotifPrefs::setRegionalGroups(NotifLevel level)
{
    set(regionalGroupsKey, level);
}
void NotifPrefs::setGlobalGroup(NotifLevel level)
{
    set(globalGroupKey, level);
}
void NotifPrefs::setBeerFriend(NotifLevel level)
{
    set(beerFriendsKey, level);
}
void NotifPrefs::setBeerGroup(NotifLevel level)
{
    set(beerGroupKey, level);
}
void NotifPrefs::setBeerAll(NotifLevel level)
{
    set(beerAllKey, level);
}

QString NotifPrefs::getChatOverrideRaw(const QString &chatId) const
{
    return m_preferences.getString(overrideKey(chatId)).value_or(overrideDefault);
}

void NotifPrefs::setChatOverride(const QString &chatId, const QString &value)
{
    // Any other text, even an unknown name, is written as given; getChatOverride later parses
    // unknown text as loud.
    if (value == overrideDefault)
        m_preferences.remove(overrideKey(chatId));
    else
        m_preferences.setString(overrideKey(chatId), value);
}

// A missing key or "default" gives nullopt, so effectiveChatLevel falls through to the categories.
std::optional<NotifLevel> NotifPrefs::getChatOverride(const QString &chatId) const
{
    const std::optional<QString> stored = m_preferences.getString(overrideKey(chatId));
    if (!stored || *stored == overrideDefault)
        return std::nullopt;
    return levelFromText(*stored);
}

void NotifPrefs::setChatMetaFlags(const QString &chatId, bool isGlobal, bool isPublic)
{
    // A chat whose flags were never written reads false for both.
    m_preferences.setBool(publicKey(chatId), isPublic);
    m_preferences.setBool(globalKey(chatId), isGlobal);
}

bool NotifPrefs::getChatMetaIsGlobal(const QString &chatId) const
{
    return m_preferences.getBool(globalKey(chatId)).value_or(false);
}

bool NotifPrefs::getChatMetaIsPublic(const QString &chatId) const
{
    return m_preferences.getBool(publicKey(chatId)).value_or(false);
}

// An override wins, then isGlobal whatever the chat type, then public group-like, then group-like,
// then direct. For example, a group-like chat with no override, not global and public gives the
// regional level; the same chat when not public gives the groups level. The flags come from the
// arguments, not from the stored meta flags.
NotifLevel NotifPrefs::effectiveChatLevel(const QString &chatId, const QString &chatType, bool isGlobal,
                                          bool isPublic) const
{
    if (const std::optional<NotifLevel> chosen = getChatOverride(chatId))
        return *chosen;
    if (isGlobal)
        return getGlobalGroup();
    if (isPublic && ChatRoom::isGroupLike(chatType))
        return getRegionalGroups();
    if (ChatRoom::isGroupLike(chatType))
        return getGroups();
    return getDirect();
}

// A "beer_friends" action picks the friend level even when the relation is "group". Any other
// pair, empty strings included, falls to the all level.
NotifLevel NotifPrefs::effectiveBeerLevel(const QString &action, const QString &relation) const
{
    if (action == QLatin1StringView("beer_friends") || relation == QLatin1StringView("friend"))
        return getBeerFriend();
    if (relation == QLatin1StringView("group"))
        return getBeerGroup();
    return getBeerAll();
}
