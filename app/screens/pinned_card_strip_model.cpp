/*
 * Exposes pinned chat messages to QML and derives each row's card fields on demand from the
 * message and the own user's id instead of storing them. setCards swaps the whole list in one
 * reset. data parses the message into a BubbleCard at every read of any role other than the id.
 */
#include "screens/pinned_card_strip_model.h"

#include "widgets/bubble_card.h"

int PinnedCardStripModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant PinnedCardStripModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_cards.at(index.row());
    if (role == MessageIdRole)
        return message.id;
    // The card depends on the own user's id, which is why setCards resets the model even when only
    // the id changed.
    const std::optional<BubbleCard> card = BubbleCard::fromMessage(message, m_myUserId);
    switch (role) {
    case CardKindRole:
        return card ? int(card->kind) : -1;
    case StatusRole:
        return card ? card->face.pill : QString();
    case ActionsRole: {
        QVariantList actions;
        if (card && card->face.answerable) {
            // There are always two answers in fixed order, primary then secondary, each as a
            // {label, value} map.
            actions = {QVariantMap{{QStringLiteral("label"), card->face.primaryLabel},
                                   {QStringLiteral("value"), card->face.primaryAction}},
                       QVariantMap{{QStringLiteral("label"), card->face.secondaryLabel},
                                   {QStringLiteral("value"), card->face.secondaryAction}}};
        }
        return actions;
    }
    case EventTargetRole:
        return card ? card->eventTarget : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> PinnedCardStripModel::roleNames() const
{
    return {{MessageIdRole, "messageId"},
            {CardKindRole, "cardKind"},
            {StatusRole, "status"},
            {ActionsRole, "actions"},
            {EventTargetRole, "eventTarget"}};
}

void PinnedCardStripModel::setCards(QList<ChatMessage> cards, const QString &myUserId)
{
    if (cards == m_cards && myUserId == m_myUserId)
        return;
    beginResetModel();
    m_cards = std::move(cards);
    m_myUserId = myUserId;
    endResetModel();
}
