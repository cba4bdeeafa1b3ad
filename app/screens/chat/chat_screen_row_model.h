#pragma once

#include "screens/chat/chat_screen_rows.h"
#include "utils/chat_dates.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QSet>

// Which messages changed, by their positions in the list after the change, newest first.
struct ChatScreenRowChange
{
    // Messages [first, first + count) were inserted or, `replaced`, each took the place of one;
    // count 0: messages were removed before `first`.
    qsizetype first = 0;
    qsizetype count = 0;
    bool replaced = false;

    // Whether a message that `matches` is among the change; a removed one might be any.
    template <typename Predicate> bool touches(const QList<ChatMessage> &messages, Predicate matches) const
    {
        if (count == 0)
            return true;
        for (qsizetype i = first; i < first + count; ++i) {
            if (matches(messages.at(i)))
                return true;
        }
        return false;
    }
};

// The conversation's rows, newest first, and the gallery their media index. A change computes
// only the rows that can differ; rows are compared by message id, so a live message inserts one
// row and changes only the neighbours whose rows changed.
class ChatScreenRowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation")

public:
    enum Kind { SystemRow, DrinkGroupRow, BubbleRow };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        MessageIdRole,
        SenderIdRole,
        // A system line's text.
        BodyRole,
        ShowDateRole,
        // "Heute", "Gestern", a weekday or the long date; empty without a day label.
        DayLabelRole,
        GroupedWithOlderRole,
        GroupedWithNewerRole,
        IsPendingRole,
        // The number of pictures in the row's image group; 0 without a group.
        ImageGroupSizeRole,
        GalleryIndexRole,
        DrinkGroupKeyRole,
        DrinkCountRole,
        // {name, avatarUrl, emojis} per person.
        DrinkPersonsRole,
        DrinkExpandedRole,
        // Changes whenever the row's content changed: views rebuild what they made of it.
        RevisionRole,
    };
    Q_ENUM(Role)

    explicit ChatScreenRowModel(ChatDates dates = ChatDates(), QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const ChatScreenRow &row(int index) const { return m_rows.at(index); }

    // `reset`: replace everything at once (before the list is shown).
    void setRows(QList<ChatScreenRow> rows, bool reset);

    // The rows and the gallery of `messages` (newest first) as a whole; `pendingIds` the own ones
    // not yet confirmed or still queued.
    void showAll(const QList<ChatMessage> &messages, const QSet<QString> &pendingIds, bool reset);
    // The rows after `change` to `messages`: only the rows that can differ are computed, and of
    // those only the ones whose content changed are replaced. The gallery follows media changes.
    void showChange(const QList<ChatMessage> &messages, const QSet<QString> &pendingIds,
                    const ChatScreenRowChange &change);
    // The pictures and videos the bubbles' galleries page through, newest first.
    const QList<MediaItem> &galleryItems() const { return m_galleryItems; }
    // Rows computed from messages since the model was made.
    qint64 rowsComputed() const { return m_rowsComputed; }

    // Expands a collapsed drink group or collapses an expanded one.
    Q_INVOKABLE void toggleDrinkGroup(const QString &key);

private:
    // Replaces rows [first, first + count) with `rows`, compared by message id.
    void replaceRows(qsizetype first, qsizetype count, const QList<ChatScreenRow> &rows);
    // Rows from `first` on take `count` rows of `rows` from `from` on where their content differs.
    void updateRows(qsizetype first, const QList<ChatScreenRow> &rows, qsizetype from, qsizetype count);
    // Rows whose media sits elsewhere among the new items take their new gallery index.
    void setGalleryItems(QList<MediaItem> items);

    int nextRevision() { return ++m_lastRevision; }

    ChatDates m_dates;
    QList<ChatScreenRow> m_rows;
    // One per row.
    QList<int> m_revisions;
    int m_lastRevision = 0;
    QSet<QString> m_expandedDrinkGroups;
    QList<MediaItem> m_galleryItems;
    ChatScreenRows::GalleryIndex m_gallery;
    qint64 m_rowsComputed = 0;
};
