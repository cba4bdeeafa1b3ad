/*
 * Turns chat service results into short one-line texts that test tables can compare. Lists go
 * through `joined` and become comma-separated items. Absent optionals read "none". Results with
 * several fields join those fields with spaces. Each `of` overload keeps only the fields a table
 * checks: ids, names, roles, counts or flags.
 */
#include "chat_rest_text.h"

#include <QStringList>

namespace ChatRestText {

namespace {

// This is the shared text for an absent optional and for a missing error.
const QString none = QStringLiteral("none");

// Describes each item in list order and joins the texts with commas. Rooms "a" and "b" give "a,b",
// and an empty list gives an empty string.
template <typename List, typename Describe> QString joined(const List &items, Describe describe)
{
    QStringList texts;
    for (const auto &item : items)
        texts.append(describe(item));
    return texts.join(QLatin1Char(','));
}

// An entry without a display name shows its id instead.
QString names(const QList<FriendOverviewEntry> &entries)
{
    return joined(entries,
                  [](const FriendOverviewEntry &entry) { return entry.displayName.value_or(entry.id); });
}

// A missing code reads "-". For example, a result with ok set, no code and no error reads "true -
// none".
QString status(const std::optional<int> &statusCode)
{
    return statusCode ? QString::number(*statusCode) : QStringLiteral("-");
}

} // namespace

QString of(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString of(const QList<ChatRoom> &rooms)
{
    return joined(rooms, [](const ChatRoom &room) { return room.id; });
}

QString of(const std::optional<ChatRoom> &room)
{
    if (!room)
        return none;
    // Fields are joined with single spaces, so an empty field shows up as two spaces in a row.
    return QStringList{room->id, room->type, room->name, room->myRole}.join(QLatin1Char(' '));
}

QString of(const QList<ChatMessage> &messages)
{
    return joined(messages, [](const ChatMessage &message) { return message.id; });
}

QString of(const QList<ChatMember> &members)
{
    // Each member reads "name:role".
    return joined(members, [](const ChatMember &member) { return member.displayName + ':' + member.role; });
}

QString of(const QList<MessageReactionDetail> &reactions)
{
    return joined(reactions, [](const MessageReactionDetail &reaction) {
        QStringList users;
        for (const MessageReactionUser &user : reaction.users)
            users.append(user.displayName);
        // A reaction reads its emoji, a colon, then its users' names joined with "+", for example
        // "X:Ann+Bo".
        return reaction.emoji + ':' + users.join(QLatin1Char('+'));
    });
}

QString of(const ChatActionResult &result)
{
    return QStringList{of(result.ok), status(result.statusCode), result.error.value_or(none)}.join(
        QLatin1Char(' '));
}

QString of(const std::optional<QString> &text)
{
    return text.value_or(none);
}

QString of(const LeaveGroupResult &result)
{
    return QStringList{of(result.ok), status(result.statusCode), result.message}.join(QLatin1Char(' '));
}

QString of(const QList<PublicChannel> &channels)
{
    return joined(channels, [](const PublicChannel &channel) {
        // A trailing "+" marks a joined channel. A joined channel "c1" with 3 children reads
        // "c1:3+".
        return channel.id + ':' + QString::number(channel.childCount) + (channel.joined ? "+" : "");
    });
}

QString of(const QList<ChatUser> &users)
{
    return joined(users, [](const ChatUser &user) { return user.displayName; });
}

QString of(const std::optional<OwnAccount> &me)
{
    return me ? me->id : none;
}

QString of(const ApiResult<int> &result)
{
    // A failure shows the error text after "failed ", and success shows the value after "ok ".
    return result.ok() ? QStringLiteral("ok ") + QString::number(result.value())
                       : QStringLiteral("failed ") + result.error();
}

QString of(const std::optional<MutualData> &mutual)
{
    if (!mutual)
        return none;
    const auto chats = [](const QList<MutualChat> &list) {
        return joined(list, [](const MutualChat &chat) { return chat.id; });
    };
    // Each list is comma-joined on its own, so a result with no events reads "groups=a,b events=
    // friends=Ann".
    return QStringLiteral("groups=%1 events=%2 friends=%3")
        .arg(chats(mutual->groups), chats(mutual->events),
             joined(mutual->mutualFriends,
                    [](const MutualFriend &friendEntry) { return friendEntry.displayName; }));
}

QString of(const std::optional<ChatUserProfile> &profile)
{
    if (!profile)
        return none;
    // The first `arg` fills %1 and %2. Each later `arg` fills the lowest placeholder still open,
    // so the four counts land in %3 to %6 in order.
    return QStringLiteral("%1 friend=%2 seller=%3/%4 buyer=%5/%6")
        .arg(profile->displayName, of(profile->isFriend))
        .arg(profile->sellerUp)
        .arg(profile->sellerDown)
        .arg(profile->buyerUp)
        .arg(profile->buyerDown);
}

QString of(const std::optional<FriendOverview> &overview)
{
    if (!overview)
        return none;
    return QStringLiteral("accepted=%1 in=%2 out=%3")
        .arg(names(overview->accepted), names(overview->pendingIn), names(overview->pendingOut));
}

QString of(const std::optional<GatheringChatSession> &session)
{
    if (!session)
        return none;
    return QStringList{session->chatId, session->chatType, session->title}.join(QLatin1Char(' '));
}

QString of(const std::optional<QList<RecentDrinker24h>> &drinkers)
{
    if (!drinkers)
        return none;
    // The brackets let an empty list, "[]", be told apart from an absent one, "none".
    return QLatin1Char('[') + joined(*drinkers, [](const RecentDrinker24h &drinker) { return drinker.key; }) +
           QLatin1Char(']');
}

QString of(const QList<StreamerInfo> &streamers)
{
    return joined(streamers, [](const StreamerInfo &streamer) {
        // A streamer reads its id, "+" when subscribed, then its linked name or "-". For example,
        // id 7, subscribed and unlinked, reads "7+:-".
        return QString::number(streamer.id) + (streamer.subscribed ? "+" : "") + ':' +
               streamer.linkedDisplayName.value_or(QStringLiteral("-"));
    });
}

QString of(const QMap<QString, QString> &webhooks)
{
    QStringList texts;
    // `QMap` iterates in key order, so the text is sorted by key, as in "a=x;b=y".
    for (auto it = webhooks.begin(); it != webhooks.end(); ++it)
        texts.append(it.key() + '=' + it.value());
    return texts.join(QLatin1Char(';'));
}

} // namespace ChatRestText
