/*
 * Keeps the conversation's rows in a Qt list model and turns message changes into the fewest row
 * inserts, removals and data changes. showAll builds the gallery items, their index and every row.
 * showChange rebuilds either one row for an in-place replacement or the messages that
 * affectedRange names, then replaceRows matches the new rows against the shown ones by message id.
 * m_rows and m_revisions stay the same length, and every row written from messages gets a fresh
 * revision, so views can spot a rebuilt row through RevisionRole. Later builds reuse the gallery
 * index, so showChange refreshes it before it builds rows.
 */
#include "screens/chat/chat_screen_row_model.h"

#include <algorithm>

namespace {

// Maps the row's kind to the enum QML sees; Bubble and any value not listed become BubbleRow.
ChatScreenRowModel::Kind kindOf(ChatScreenRow::Kind kind)
{
    switch (kind) {
    case ChatScreenRow::Kind::System:
        return ChatScreenRowModel::SystemRow;
    case ChatScreenRow::Kind::DrinkGroup:
        return ChatScreenRowModel::DrinkGroupRow;
    case ChatScreenRow::Kind::Bubble:
        break;
    }
    return ChatScreenRowModel::BubbleRow;
}

// Turns each person into a map QML can read; a missing avatar becomes an empty string.
QVariantList drinkPersons(const QList<DrinkChipGroup::Person> &persons)
{
    QVariantList list;
    for (const DrinkChipGroup::Person &person : persons)
        list.append(QVariantMap{{QStringLiteral("name"), person.name},
                                {QStringLiteral("avatarUrl"), person.avatarUrl.value_or(QString())},
                                {QStringLiteral("emojis"), person.emojis}});
    return list;
}

} // namespace

ChatScreenRowModel::ChatScreenRowModel(ChatDates dates, QObject *parent)
    : QAbstractListModel(parent), m_dates(std::move(dates))
{}

int ChatScreenRowModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatScreenRowModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects child indexes and rows out of range, so m_rows.at and m_revisions.at
    // below stay in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatScreenRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return kindOf(row.kind);
    case MessageIdRole:
        return row.message.id;
    case SenderIdRole:
        return row.message.senderId;
    case BodyRole:
        return row.message.body;
    case ShowDateRole:
        return row.showDate;
    case DayLabelRole:
        // The label is computed on each read from the message's local time; rows without a date
        // line get an empty string.
        return row.showDate ? m_dates.dayLabel(row.message.createdAt.toLocalTime()) : QString();
    case GroupedWithOlderRole:
        return row.groupedWithOlder;
    case GroupedWithNewerRole:
        return row.groupedWithNewer;
    case IsPendingRole:
        return row.isPending;
    case ImageGroupSizeRole:
        return int(row.imageGroup.size());
    case GalleryIndexRole:
        return row.galleryIndex;
    case DrinkGroupKeyRole:
        return row.drinkGroupKey;
    case DrinkCountRole:
        return row.drinkCount;
    case DrinkPersonsRole:
        return drinkPersons(row.drinkPersons);
    case DrinkExpandedRole:
        // A row without a key never reads as expanded, whatever the set holds.
        return !row.drinkGroupKey.isEmpty() && m_expandedDrinkGroups.contains(row.drinkGroupKey);
    case RevisionRole:
        return m_revisions.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatScreenRowModel::roleNames() const
{
    return {{KindRole, "kind"},
            {MessageIdRole, "messageId"},
            {SenderIdRole, "senderId"},
            {BodyRole, "body"},
            {ShowDateRole, "showDate"},
            {DayLabelRole, "dayLabel"},
            {GroupedWithOlderRole, "groupedWithOlder"},
            {GroupedWithNewerRole, "groupedWithNewer"},
            {IsPendingRole, "isPending"},
            {ImageGroupSizeRole, "imageGroupSize"},
            {GalleryIndexRole, "galleryIndex"},
            {DrinkGroupKeyRole, "drinkGroupKey"},
            {DrinkCountRole, "drinkCount"},
            {DrinkPersonsRole, "drinkPersons"},
            {DrinkExpandedRole, "drinkExpanded"},
            {RevisionRole, "revision"}};
}

void ChatScreenRowModel::setRows(QList<ChatScreenRow> rows, bool reset)
{
    if (!reset) {
        // Without a reset the whole list is diffed against the new rows, so rows with unchanged
        // ids keep their place in the view.
        replaceRows(0, m_rows.size(), rows);
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_revisions.clear();
    // A reset gives every row a new revision, keeping m_revisions the same length as m_rows.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_revisions.append(nextRevision());
    endResetModel();
}

void ChatScreenRowModel::showAll(const QList<ChatMessage> &messages, const QSet<QString> &pendingIds,
                                 bool reset)
{
    // The index is rebuilt before the rows because build reads each bubble's gallery position from
    // it.
    m_galleryItems = ChatScreenRows::galleryItems(messages);
    m_gallery = ChatScreenRows::GalleryIndex(m_galleryItems);
    QList<ChatScreenRow> rows = ChatScreenRows::build(messages, 0, messages.size(), pendingIds, m_gallery);
    m_rowsComputed += rows.size();
    setRows(std::move(rows), reset);
}

namespace {

// Whether message `at` took the place of `shown`, which began a row, and leaves the other rows as
// they are.
bool replacesInPlace(const QList<ChatMessage> &messages, qsizetype at, const ChatMessage &shown)
{
    const ChatMessage &message = messages.at(at);
    if (message.id != shown.id || !ChatScreenRows::sameShape(shown, message))
        return false;
    // `shown` began the first row from `at` on: with its id nowhere after `at`, it was the message there.
    return std::none_of(messages.cbegin() + at + 1, messages.cend(),
                        [&message](const ChatMessage &other) { return other.id == message.id; });
}

} // namespace

void ChatScreenRowModel::showChange(const QList<ChatMessage> &messages, const QSet<QString> &pendingIds,
                                    const ChatScreenRowChange &change)
{
    // This runs before any rows are built: build reads positions from m_gallery, and
    // setGalleryItems also moves the indexes of rows outside the change. A removal (count 0)
    // always counts as touching media.
    if (change.touches(messages, [](const ChatMessage &message) { return message.isMedia(); }))
        setGalleryItems(ChatScreenRows::galleryItems(messages));
    if (change.replaced && change.count == 1) {
        const qsizetype at = change.first;
        // A one-message replacement leaves the rows that begin before `at` alone, so their count
        // is the position of the row that `at` began.
        const qsizetype row = ChatScreenRows::rowCount(messages, 0, at);
        // Example: message 2 is edited, and two rows begin before it, so row 2 is rebuilt alone if
        // it still shows that id and the shape is unchanged.
        if (row < m_rows.size() && replacesInPlace(messages, at, m_rows.at(row).message)) {
            const QList<ChatScreenRow> rows =
                ChatScreenRows::build(messages, at, at + 1, pendingIds, m_gallery);
            m_rowsComputed += rows.size();
            replaceRows(row, 1, rows);
            return;
        }
    }
    auto [first, end] = ChatScreenRows::affectedRange(messages, change.first, change.first + change.count);
    // Rows beginning outside [first, end) are the same before and after the change.
    qsizetype newer = ChatScreenRows::rowCount(messages, 0, first);
    // Take the rows now shown, minus those before `first` and those that begin at or after `end`.
    // What is left stood for the changed range. Example: 40 shown, 10 before and 27 after leave 3
    // rows, replaced by whatever build returns for [first, end).
    qsizetype shown = m_rows.size() - newer - ChatScreenRows::rowCount(messages, end, messages.size());
    if (shown < 0) {
        // A change that does not describe the list: all rows, compared by id.
        first = 0;
        end = messages.size();
        newer = 0;
        shown = m_rows.size();
    }
    const QList<ChatScreenRow> rows = ChatScreenRows::build(messages, first, end, pendingIds, m_gallery);
    m_rowsComputed += rows.size();
    replaceRows(newer, shown, rows);
}

void ChatScreenRowModel::replaceRows(qsizetype first, qsizetype count, const QList<ChatScreenRow> &rows)
{
    // Rows are matched only by message id; updateRows compares their content afterwards.
    const auto sameRow = [&](qsizetype shown, qsizetype next) {
        return m_rows.at(first + shown).message.id == rows.at(next).message.id;
    };
    qsizetype prefix = 0;
    while (prefix < count && prefix < rows.size() && sameRow(prefix, prefix))
        ++prefix;
    qsizetype suffix = 0;
    // Trailing matches are counted only within what the prefix left, so no row is matched twice.
    // Example: shown ids a,b,c and new a,x,b,c give prefix 1 and suffix 2, so nothing is removed
    // and x is inserted after a.
    while (suffix < count - prefix && suffix < rows.size() - prefix &&
           sameRow(count - 1 - suffix, rows.size() - 1 - suffix))
        ++suffix;
    const qsizetype removed = count - prefix - suffix;
    const qsizetype inserted = rows.size() - prefix - suffix;
    const qsizetype at = first + prefix;
    // Removal comes before insertion, so each signal describes positions in the list as it stands
    // at that moment.
    if (removed > 0) {
        beginRemoveRows({}, int(at), int(at + removed - 1));
        m_rows.remove(at, removed);
        m_revisions.remove(at, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(at), int(at + inserted - 1));
        // Placeholders are inserted first and then filled with the new rows and fresh revisions,
        // all before endInsertRows.
        m_rows.insert(at, inserted, ChatScreenRow());
        m_revisions.insert(at, inserted, 0);
        for (qsizetype i = 0; i < inserted; ++i) {
            m_rows[at + i] = rows.at(prefix + i);
            m_revisions[at + i] = nextRevision();
        }
        endInsertRows();
    }
    // Rows kept by id may still differ in content, so the prefix at `first` and the suffix after
    // the inserted rows are compared field by field.
    updateRows(first, rows, 0, prefix);
    updateRows(at + inserted, rows, rows.size() - suffix, suffix);
}

void ChatScreenRowModel::updateRows(qsizetype first, const QList<ChatScreenRow> &rows, qsizetype from,
                                    qsizetype count)
{
    qsizetype runStart = -1;
    // The loop runs to count inclusive so that the last pass closes any run still open;
    // consecutive changed rows share one dataChanged.
    for (qsizetype i = 0; i <= count; ++i) {
        const bool changed = i < count && m_rows.at(first + i) != rows.at(from + i);
        if (changed) {
            m_rows[first + i] = rows.at(from + i);
            m_revisions[first + i] = nextRevision();
            if (runStart < 0)
                runStart = first + i;
        } else if (runStart >= 0) {
            // Sent with no roles, since any role of the run may have changed.
            emit dataChanged(index(int(runStart)), index(int(first + i - 1)));
            runStart = -1;
        }
    }
}

void ChatScreenRowModel::setGalleryItems(QList<MediaItem> items)
{
    // An equal list leaves every row's gallery index as it is.
    if (items == m_galleryItems)
        return;
    m_galleryItems = std::move(items);
    m_gallery = ChatScreenRows::GalleryIndex(m_galleryItems);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        ChatScreenRow &row = m_rows[i];
        // Only bubble rows carry a gallery index.
        if (row.kind != ChatScreenRow::Kind::Bubble)
            continue;
        const int galleryIndex = m_gallery.of(row.message);
        if (galleryIndex == row.galleryIndex)
            continue;
        row.galleryIndex = galleryIndex;
        // A moved index bumps the row's revision like any other content change.
        m_revisions[i] = nextRevision();
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

void ChatScreenRowModel::toggleDrinkGroup(const QString &key)
{
    // QSet::remove reports whether the key was there, so a single call both collapses the group
    // and tells whether to expand it instead.
    if (!m_expandedDrinkGroups.remove(key))
        m_expandedDrinkGroups.insert(key);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Only the expanded flag changes, so revisions stay as they are and views receive just
        // DrinkExpandedRole.
        if (m_rows.at(i).drinkGroupKey == key)
            emit dataChanged(index(int(i)), index(int(i)), {DrinkExpandedRole});
    }
}
