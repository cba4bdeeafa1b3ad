#pragma once

#include "models/chat_message.h"
#include "screens/chat/drink_chip_group.h"
#include "widgets/media_item.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <utility>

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

// Where a message's media sits among the gallery items: the first item with its link, else with
// its local file.
class GalleryIndex
{
public:
    explicit GalleryIndex(const QList<MediaItem> &items = {});
    // -1 without media or when the media is no gallery item.
    int of(const ChatMessage &message) const;

private:
    QHash<QString, int> m_byUrl;
    QHash<QString, int> m_byPath;
};

// `messages` newest first; `pendingIds` the own ones not yet confirmed or still queued.
QList<ChatScreenRow> build(const QList<ChatMessage> &messages, const QSet<QString> &pendingIds,
                           const QList<MediaItem> &galleryItems);

// The rows that begin at messages [first, end) of the whole list `messages`.
QList<ChatScreenRow> build(const QList<ChatMessage> &messages, qsizetype first, qsizetype end,
                           const QSet<QString> &pendingIds, const GalleryIndex &gallery);

// Whether message `index` begins a row: it is shown and continues no run of the next newer one.
bool beginsRow(const QList<ChatMessage> &messages, qsizetype index);
// The rows that begin at messages [first, end).
qsizetype rowCount(const QList<ChatMessage> &messages, qsizetype first, qsizetype end);

// The messages [first, end) whose rows can differ after messages [changedFirst, changedEnd) were
// inserted or replaced, or, with both equal, messages were removed before `changedFirst`; positions
// after the change. Rows beginning outside look at no message of the change: a row looks newer and
// older past system lines and chips to the nearest message of a sender, and a run's row holds the
// older messages of its run.
std::pair<qsizetype, qsizetype> affectedRange(const QList<ChatMessage> &messages, qsizetype changedFirst,
                                              qsizetype changedEnd);

// Whether `b` in place of `a`, which begins a row, changes no other row: the others see of it only
// its type, sender and time. A chip's group row shows all its chips.
bool sameShape(const ChatMessage &a, const ChatMessage &b);

} // namespace ChatScreenRows
