#pragma once

#include "models/chat_message.h"
#include "screens/chat/drink_chip_group.h"
#include "widgets/media_item.h"

#include <QList>
#include <QSet>
#include <QString>

// One row of the conversation's list. Card messages, and the older members of a drink-chip run or
// of an image run, make no row.
struct ChatScreenRow
{
    enum class Kind { System, DrinkGroup, Bubble };

    Kind kind = Kind::Bubble;
    // The message shown; for a drink group its newest chip.
    ChatMessage message;
    // The oldest loaded message, or the next older shown message lies on another day.
    bool showDate = false;
    bool groupedWithOlder = false;
    bool groupedWithNewer = false;
    bool isPending = false;
    // Two or more pictures of one sender in a row, newest first; else empty.
    QList<ChatMessage> imageGroup;
    // The message's media among the gallery items; -1 without.
    int galleryIndex = -1;
    // Newest chip id, "_", oldest chip id.
    QString drinkGroupKey;
    int drinkCount = 0;
    QList<DrinkChipGroup::Person> drinkPersons;

    bool operator==(const ChatScreenRow &) const = default;
};

namespace ChatScreenRows {

// Ride requests, ticket offers and ticket reviews: shown pinned, never as rows.
bool isCardType(const QString &type);

// The pictures and videos of `messages` (newest first) that the gallery pages through.
QList<MediaItem> galleryItems(const QList<ChatMessage> &messages);

// `messages` newest first; `pendingIds` the own ones not yet confirmed or still queued.
QList<ChatScreenRow> build(const QList<ChatMessage> &messages, const QSet<QString> &pendingIds,
                           const QList<MediaItem> &galleryItems);

} // namespace ChatScreenRows
