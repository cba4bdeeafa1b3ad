#include "screens/chat/chat_screen_rows.h"

#include <QHash>

namespace ChatScreenRows {

namespace {

bool isSameDay(const UtcTime &a, const UtcTime &b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

// System lines and drink chips neither group nor break a sender's run.
bool takesPartInGrouping(const ChatMessage &message)
{
    return message.type != MessageType::system && message.type != MessageType::beerChip;
}

bool groupsWith(const QList<ChatMessage> &visible, qsizetype index, qsizetype step)
{
    const ChatMessage &message = visible.at(index);
    for (qsizetype other = index + step; other >= 0 && other < visible.size(); other += step) {
        if (!takesPartInGrouping(visible.at(other)))
            continue;
        return visible.at(other).senderId == message.senderId &&
               isSameDay(visible.at(other).createdAt, message.createdAt);
    }
    return false;
}

bool continuesImageRun(const ChatMessage &message, const ChatMessage &newer)
{
    return message.type == MessageType::image && newer.type == MessageType::image &&
           newer.senderId == message.senderId;
}

int galleryIndexOf(const ChatMessage &message, const QList<MediaItem> &items)
{
    if (!message.isMedia())
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MediaItem &item = items.at(i);
        if ((item.mediaUrl && item.mediaUrl == message.mediaUrl) ||
            (item.localPath && item.localPath == message.localPath))
            return int(i);
    }
    return -1;
}

ChatScreenRow drinkGroupRow(const QList<ChatMessage> &visible, qsizetype index)
{
    qsizetype end = index;
    while (end < visible.size() && visible.at(end).type == MessageType::beerChip)
        ++end;
    const QList<ChatMessage> chips = visible.mid(index, end - index);
    ChatScreenRow row;
    row.kind = ChatScreenRow::Kind::DrinkGroup;
    row.drinkGroupKey = chips.first().id + QLatin1Char('_') + chips.last().id;
    row.drinkCount = int(chips.size());
    row.drinkPersons = DrinkChipGroup::persons(chips);
    return row;
}

QList<ChatMessage> imageRun(const QList<ChatMessage> &visible, qsizetype index)
{
    const ChatMessage &message = visible.at(index);
    QList<ChatMessage> run;
    for (qsizetype i = index; i < visible.size() && visible.at(i).type == MessageType::image &&
                              visible.at(i).senderId == message.senderId;
         ++i)
        run.append(visible.at(i));
    return run.size() >= 2 ? run : QList<ChatMessage>();
}

} // namespace

bool isCardType(const QString &type)
{
    return type == MessageType::rideRequestCard || type == MessageType::ticketOfferCard ||
           type == MessageType::ticketReviewCard;
}

QList<MediaItem> galleryItems(const QList<ChatMessage> &messages)
{
    QHash<QString, QString> avatarBySender;
    for (const ChatMessage &message : messages) {
        const QString sender = message.senderId.trimmed();
        const QString avatar = message.senderAvatarUrl.value_or(QString()).trimmed();
        // Older messages overwrite newer ones.
        if (!sender.isEmpty() && !avatar.isEmpty())
            avatarBySender.insert(sender, avatar);
    }
    QList<MediaItem> items;
    for (const ChatMessage &message : messages) {
        if (message.type != MessageType::image && message.type != MessageType::video)
            continue;
        if (message.mediaUrl.value_or(QString()).isEmpty() && message.localPath.value_or(QString()).isEmpty())
            continue;
        std::optional<QString> avatar = message.senderAvatarUrl;
        if (avatar.value_or(QString()).trimmed().isEmpty()) {
            const auto known = avatarBySender.constFind(message.senderId.trimmed());
            avatar = known == avatarBySender.cend() ? std::nullopt : std::optional<QString>(*known);
        }
        items.append({message.mediaUrl, message.localPath, message.type, message.senderName, avatar,
                      message.createdAt});
    }
    return items;
}

QList<ChatScreenRow> build(const QList<ChatMessage> &messages, const QSet<QString> &pendingIds,
                           const QList<MediaItem> &items)
{
    QList<ChatMessage> visible;
    visible.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        if (!isCardType(message.type))
            visible.append(message);
    }
    QList<ChatScreenRow> rows;
    rows.reserve(visible.size());
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const ChatMessage &message = visible.at(i);
        const ChatMessage *newer = i > 0 ? &visible.at(i - 1) : nullptr;
        const bool showDate =
            i == visible.size() - 1 || !isSameDay(visible.at(i + 1).createdAt, message.createdAt);
        ChatScreenRow row;
        if (message.type == MessageType::system) {
            row.kind = ChatScreenRow::Kind::System;
        } else if (message.type == MessageType::beerChip) {
            if (newer && newer->type == MessageType::beerChip)
                continue;
            row = drinkGroupRow(visible, i);
        } else {
            if (newer && continuesImageRun(message, *newer))
                continue;
            row.groupedWithOlder = groupsWith(visible, i, 1);
            row.groupedWithNewer = groupsWith(visible, i, -1);
            row.isPending = pendingIds.contains(message.id);
            row.galleryIndex = galleryIndexOf(message, items);
            if (message.type == MessageType::image)
                row.imageGroup = imageRun(visible, i);
        }
        row.message = message;
        row.showDate = showDate;
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace ChatScreenRows
