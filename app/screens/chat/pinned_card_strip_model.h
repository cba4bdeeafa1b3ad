#pragma once

#include "models/chat_message.h"
#include "widgets/request_card.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QQmlEngine>

#include <functional>

// The cards pinned above the conversation, newest first, each as the card its bubble would show.
class PinnedCardStripModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation")

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        // The card's RequestCardState; none when its body does not read as the card (an empty slot).
        CardRole,
        // The event's slug, else its id; empty when the card names none.
        EventTargetRole,
    };
    Q_ENUM(Role)

    // What the cards do through their conversation.
    struct Hooks
    {
        // Sends an answer on the card of `messageId`; yields whether the server took it.
        std::function<QCoro::Task<bool>(QString messageId, QString value)> answer;
        std::function<void(const QString &messageId)> open;
    };

    explicit PinnedCardStripModel(Hooks hooks = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChatMessage> &cards() const { return m_cards; }
    // Replaces the strip when the cards or the user changed.
    void setCards(QList<ChatMessage> cards, const QString &myUserId);

private:
    RequestCardState *makeCardState(const ChatMessage &message);

    Hooks m_hooks;
    QList<ChatMessage> m_cards;
    // One per card, none for an unreadable one; children of the model.
    QList<RequestCardState *> m_states;
    QString m_myUserId;
};
