/*
 * Turns mutual chats and friends into the same map shape, so one section layout can show either
 * kind.
 */
#include "widgets/mutual_rows.h"

#include <QVariantMap>

namespace {

// A missing avatar becomes an empty string, so the row always has all three keys.
QVariantMap row(const QString &id, const QString &name, const std::optional<QString> &avatarUrl)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("avatarUrl"), avatarUrl.value_or(QString())}};
}

} // namespace

QVariantList MutualRows::ofChats(const QList<MutualChat> &chats)
{
    QVariantList rows;
    for (const MutualChat &chat : chats)
        rows.append(row(chat.id, chat.name, chat.avatarUrl));
    return rows;
}

QVariantList MutualRows::ofFriends(const QList<MutualFriend> &friends)
{
    QVariantList rows;
    for (const MutualFriend &friendEntry : friends)
        rows.append(row(friendEntry.id, friendEntry.displayName, friendEntry.avatarUrl));
    return rows;
}
