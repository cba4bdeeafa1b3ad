#pragma once

#include "screens/chat/chat_screen_rows.h"
#include "utils/chat_dates.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QSet>

// The conversation's rows, newest first. A new list is compared with the shown one by message id,
// so a live message inserts one row and changes only the neighbours whose rows changed.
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

    // Expands a collapsed drink group or collapses an expanded one.
    Q_INVOKABLE void toggleDrinkGroup(const QString &key);

private:
    void updateRange(qsizetype first, qsizetype last, const QList<ChatScreenRow> &rows);

    int nextRevision() { return ++m_lastRevision; }

    ChatDates m_dates;
    QList<ChatScreenRow> m_rows;
    // One per row.
    QList<int> m_revisions;
    int m_lastRevision = 0;
    QSet<QString> m_expandedDrinkGroups;
};
