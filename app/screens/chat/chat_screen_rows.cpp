/*
 * Turns a newest-first message list into the conversation's rows and the gallery's media list. A
 * message begins a row unless it is a card or the older part of a chip or image run. rowAt then
 * fills that row from its neighbours: for grouping it looks past cards, system lines and chips,
 * and for the date line it looks past cards. build and rowCount work on one range of the whole
 * list, so affectedRange widens a change to every message whose row could read it. GalleryIndex
 * maps links and local files to their first gallery position.
 */
#include "screens/chat/chat_screen_rows.h"

#include <QHash>

namespace ChatScreenRows {

namespace {

// Dates are compared in local time, the same zone the model uses for its day labels.
bool isSameDay(const UtcTime &a, const UtcTime &b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

// System lines and drink chips neither group nor break a sender's run.
bool takesPartInGrouping(const ChatMessage &message)
{
    return message.type != MessageType::system && message.type != MessageType::beerChip;
}

// Only card messages are hidden.
bool isShown(const ChatMessage &message)
{
    return !isCardType(message.type);
}

// The nearest shown message from `index` on in direction `step`: -1 or the list's size without one.
qsizetype shownFrom(const QList<ChatMessage> &messages, qsizetype index, qsizetype step)
{
    // Skips cards and stops at -1 or the list's size, the values callers test for "none".
    while (index >= 0 && index < messages.size() && !isShown(messages.at(index)))
        index += step;
    return index;
}

bool inList(const QList<ChatMessage> &messages, qsizetype index)
{
    return index >= 0 && index < messages.size();
}

bool groupsWith(const QList<ChatMessage> &messages, qsizetype index, qsizetype step)
{
    const ChatMessage &message = messages.at(index);
    // Walks past cards, then past system lines and chips; the first other message decides, so a
    // sender's run carries on across them.
    for (qsizetype other = shownFrom(messages, index + step, step); inList(messages, other);
         other = shownFrom(messages, other + step, step)) {
        if (!takesPartInGrouping(messages.at(other)))
            continue;
        // Example: the same sender on the same local day groups; a different sender, or the same
        // sender a day later, breaks the group.
        return messages.at(other).senderId == message.senderId &&
               isSameDay(messages.at(other).createdAt, message.createdAt);
    }
    return false;
}

bool continuesImageRun(const ChatMessage &message, const ChatMessage &newer)
{
    return message.type == MessageType::image && newer.type == MessageType::image &&
           newer.senderId == message.senderId;
}

// An older chip or picture of a run: the run's newest message makes its row.
bool continuesRun(const ChatMessage &message, const ChatMessage &newer)
{
    // Chips chain whatever their sender; pictures chain only within one sender.
    return (message.type == MessageType::beerChip && newer.type == MessageType::beerChip) ||
           continuesImageRun(message, newer);
}

ChatScreenRow drinkGroupRow(const QList<ChatMessage> &messages, qsizetype index)
{
    QList<ChatMessage> chips;
    // Collects chips from the row's newest one towards older ones, skipping cards, until it
    // reaches a message that is not a chip.
    for (qsizetype i = index; inList(messages, i) && messages.at(i).type == MessageType::beerChip;
         i = shownFrom(messages, i + 1, 1))
        chips.append(messages.at(i));
    ChatScreenRow row;
    row.kind = ChatScreenRow::Kind::DrinkGroup;
    row.drinkGroupKey = chips.first().id + QLatin1Char('_') + chips.last().id;
    row.drinkCount = int(chips.size());
    row.drinkPersons = DrinkChipGroup::persons(chips);
    return row;
}

QList<ChatMessage> imageRun(const QList<ChatMessage> &messages, qsizetype index)
{
    const ChatMessage &message = messages.at(index);
    QList<ChatMessage> run;
    for (qsizetype i = index; inList(messages, i) && messages.at(i).type == MessageType::image &&
                              messages.at(i).senderId == message.senderId;
         i = shownFrom(messages, i + 1, 1))
        run.append(messages.at(i));
    // A single picture makes no image group.
    return run.size() >= 2 ? run : QList<ChatMessage>();
}

// The row of message `index`, which begins one.
ChatScreenRow rowAt(const QList<ChatMessage> &messages, qsizetype index, const QSet<QString> &pendingIds,
                    const GalleryIndex &gallery)
{
    const ChatMessage &message = messages.at(index);
    // The next older shown message, or the list's size when there is none; the date line depends
    // on it.
    const qsizetype older = shownFrom(messages, index + 1, 1);
    ChatScreenRow row;
    if (message.type == MessageType::system) {
        row.kind = ChatScreenRow::Kind::System;
    } else if (message.type == MessageType::beerChip) {
        // A chip row takes its fields from the whole run; `message` is then set to the newest
        // chip.
        row = drinkGroupRow(messages, index);
    } else {
        // The list is newest first, so step +1 looks at older messages and -1 at newer ones.
        row.groupedWithOlder = groupsWith(messages, index, 1);
        row.groupedWithNewer = groupsWith(messages, index, -1);
        row.isPending = pendingIds.contains(message.id);
        row.galleryIndex = gallery.of(message);
        if (message.type == MessageType::image)
            row.imageGroup = imageRun(messages, index);
    }
    row.message = message;
    // The oldest loaded message, or the next older shown one lies on another day.
    row.showDate = older == messages.size() || !isSameDay(messages.at(older).createdAt, message.createdAt);
    return row;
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
        // Sender ids and avatars are compared trimmed, and blank ones are left out.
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
        // Media with neither a link nor a local file has nothing to show and gets no gallery item.
        if (message.mediaUrl.value_or(QString()).isEmpty() && message.localPath.value_or(QString()).isEmpty())
            continue;
        std::optional<QString> avatar = message.senderAvatarUrl;
        // A message without its own avatar borrows its sender's avatar from the map; an unknown
        // sender gets none.
        if (avatar.value_or(QString()).trimmed().isEmpty()) {
            const auto known = avatarBySender.constFind(message.senderId.trimmed());
            avatar = known == avatarBySender.cend() ? std::nullopt : std::optional<QString>(*known);
        }
        items.append({message.mediaUrl, message.localPath, message.type, message.senderName, avatar,
                      message.createdAt});
    }
    return items;
}

GalleryIndex::GalleryIndex(const QList<MediaItem> &items)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MediaItem &item = items.at(i);
        // Only the first item for each link and each path is kept, so a duplicate resolves to the
        // newest position.
        if (item.mediaUrl && !m_byUrl.contains(*item.mediaUrl))
            m_byUrl.insert(*item.mediaUrl, int(i));
        if (item.localPath && !m_byPath.contains(*item.localPath))
            m_byPath.insert(*item.localPath, int(i));
    }
}

int GalleryIndex::of(const ChatMessage &message) const
{
    if (!message.isMedia())
        return -1;
    int found = -1;
    const auto take = [&found](const QHash<QString, int> &firsts, const std::optional<QString> &key) {
        if (!key)
            return;
        const auto hit = firsts.constFind(*key);
        // Of a link hit and a path hit, the lower position wins. Example: link at 4 and path at 2
        // give 2.
        if (hit != firsts.cend() && (found < 0 || *hit < found))
            found = *hit;
    };
    take(m_byUrl, message.mediaUrl);
    take(m_byPath, message.localPath);
    return found;
}

QList<ChatScreenRow> build(const QList<ChatMessage> &messages, const QSet<QString> &pendingIds,
                           const QList<MediaItem> &items)
{
    // The index is built once for the whole list.
    return build(messages, 0, messages.size(), pendingIds, GalleryIndex(items));
}

QList<ChatScreenRow> build(const QList<ChatMessage> &messages, qsizetype first, qsizetype end,
                           const QSet<QString> &pendingIds, const GalleryIndex &gallery)
{
    QList<ChatScreenRow> rows;
    for (qsizetype i = first; i < end; ++i) {
        // A row can read messages outside [first, end) for grouping, runs and dates; only the
        // row's first message has to fall inside.
        if (beginsRow(messages, i))
            rows.append(rowAt(messages, i, pendingIds, gallery));
    }
    return rows;
}

bool beginsRow(const QList<ChatMessage> &messages, qsizetype index)
{
    if (!isShown(messages.at(index)))
        return false;
    // Example: two pictures from one sender at 0 and 1. Message 1 continues the run of message 0
    // and begins no row.
    const qsizetype newer = shownFrom(messages, index - 1, -1);
    return newer < 0 || !continuesRun(messages.at(index), messages.at(newer));
}

qsizetype rowCount(const QList<ChatMessage> &messages, qsizetype first, qsizetype end)
{
    qsizetype count = 0;
    for (qsizetype i = first; i < end; ++i)
        count += beginsRow(messages, i) ? 1 : 0;
    return count;
}

std::pair<qsizetype, qsizetype> affectedRange(const QList<ChatMessage> &messages, qsizetype changedFirst,
                                              qsizetype changedEnd)
{
    qsizetype first = changedFirst;
    // Widens towards newer messages, past system lines and chips, to the nearest message that
    // groups; that message's groupedWithOlder can change, so it is included.
    for (qsizetype newer = shownFrom(messages, first - 1, -1); newer >= 0;
         newer = shownFrom(messages, newer - 1, -1)) {
        first = newer;
        if (takesPartInGrouping(messages.at(newer)))
            break;
    }
    // Back to the start of the row that message belongs to.
    while (inList(messages, first) && isShown(messages.at(first)) && !beginsRow(messages, first))
        first = shownFrom(messages, first - 1, -1);
    qsizetype end = changedEnd;
    // Widens towards older messages in the same way, up to the nearest grouping message, whose
    // groupedWithNewer and date line can read the change; `end` lies just past it.
    for (qsizetype older = shownFrom(messages, end, 1); older < messages.size();
         older = shownFrom(messages, older + 1, 1)) {
        end = older + 1;
        if (takesPartInGrouping(messages.at(older)))
            break;
    }
    return {first, end};
}

bool sameShape(const ChatMessage &a, const ChatMessage &b)
{
    // A chip never matches, so the row model rebuilds every chip replacement through
    // affectedRange.
    return a.type != MessageType::beerChip && a.type == b.type && a.senderId == b.senderId &&
           a.createdAt == b.createdAt;
}

} // namespace ChatScreenRows
