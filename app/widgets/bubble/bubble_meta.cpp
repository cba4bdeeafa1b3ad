/*
 * Maps a message's time and deleted state to the bubble's small texts and icon. Any deleted state
 * other than user_gone and moderation removal gets the plain deleted text and the bin.
 */
#include "widgets/bubble/bubble_meta.h"

#include "models/message_kinds.h"
#include "utils/chat_dates.h"

namespace BubbleMeta {

QString timeLine(const ChatMessage &message)
{
    // createdAt is converted to local time before formatting, so the line follows the device's
    // clock.
    return ChatDates::time(message.createdAt.toLocalTime());
}

QString deletedText(const QString &deletedState)
{
    if (deletedState == DeletedState::userGone)
        return QString();
    if (deletedState == DeletedState::moderationRemoved)
        return QStringLiteral("Durch Moderation entfernt");
    return QStringLiteral("Nachricht gelöscht");
}

DeletedIcon deletedIcon(const QString &deletedState)
{
    if (deletedState == DeletedState::userGone)
        return DeletedIcon::None;
    if (deletedState == DeletedState::moderationRemoved)
        return DeletedIcon::Gavel;
    return DeletedIcon::Bin;
}

QString deletedTimeLine(const ChatMessage &message)
{
    const QString time = timeLine(message);
    if (message.deletedState == DeletedState::userGone)
        return time + QStringLiteral(" • (Konto gelöscht)");
    return time;
}

QString reactionChipLabel(const QString &emoji, qint64 count)
{
    // U+2009 is the thin space, so "👍" and 2 give "👍 2".
    return emoji + QChar(0x2009) + QString::number(count);
}

} // namespace BubbleMeta
