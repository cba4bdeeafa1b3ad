/*
 * Helps the composer write mentions: finding the query typed after an "@", estimating how many
 * member chips fit the chip row, and writing a chosen member as markup.
 */
#include "screens/chat/composer_mentions.h"

namespace ComposerMentions {

std::optional<QString> query(const QString &text, int caret)
{
    if (caret < 0)
        return std::nullopt;
    // Only the last "@" before the caret counts; a caret past the end uses the whole text.
    const QString before = text.left(caret);
    const qsizetype at = before.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    const QString found = before.mid(at + 1);
    if (found.contains(QLatin1Char('[')) || found.contains(QLatin1Char(']')) ||
        found.contains(QLatin1Char(' ')))
        return std::nullopt;
    return found;
}

int chipsThatFit(const QList<ChatMember> &members, qreal width)
{
    const qreal room = width - rowInsets;
    qreal used = 0;
    int count = 0;
    for (const ChatMember &member : members) {
        // A rough width: for "Anna", online and not first, 7.5·4 + 54 + 14 + 8 = 106.
        const qreal chip =
            7.5 * qreal(member.displayName.size()) + 54 + (member.online ? 14 : 0) + (count > 0 ? 8 : 0);
        // Stops at the first chip that does not fit; shorter chips after it are not tried.
        if (used + chip > room)
            break;
        used += chip;
        ++count;
    }
    return count;
}

QString markup(const ChatMember &member)
{
    QString name = member.displayName;
    // Both replacements run on the copy, so the member's own name is kept.
    name.replace(QLatin1Char(']'), QLatin1Char(' ')).replace(QLatin1Char('|'), QLatin1Char(' '));
    return QStringLiteral("@[%1|%2] ").arg(name, member.id);
}

} // namespace ComposerMentions
