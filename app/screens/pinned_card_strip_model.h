#pragma once

#include "models/chat_message.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// The cards pinned above the conversation, newest first, with the answers the own user may give.
class PinnedCardStripModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation")

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        // The card's kind; -1 when its body does not read as the card (an empty slot).
        CardKindRole,
        StatusRole,
        // {label, value} per answer; empty when the card is read-only.
        ActionsRole,
        // The event's slug, else its id; empty when the card names none.
        EventTargetRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChatMessage> &cards() const { return m_cards; }
    // Replaces the strip when the cards or the user changed.
    void setCards(QList<ChatMessage> cards, const QString &myUserId);

private:
    QList<ChatMessage> m_cards;
    QString m_myUserId;
};
