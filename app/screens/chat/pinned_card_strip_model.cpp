/*
 * Serves the pinned cards to QML, with one RequestCardState per card. Each state is built from the
 * card's bubble face and from hooks bound to the message id. setCards resets the model but carries
 * over the state of any card that is unchanged for the same user. It deletes the other states only
 * after the reset. Event targets are worked out from the message again on every read.
 */
#include "screens/chat/pinned_card_strip_model.h"

#include "widgets/bubble/bubble_card.h"

PinnedCardStripModel::PinnedCardStripModel(Hooks hooks, QObject *parent)
    : QAbstractListModel(parent), m_hooks(std::move(hooks))
{}

int PinnedCardStripModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant PinnedCardStripModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_cards.at(index.row());
    switch (role) {
    case MessageIdRole:
        return message.id;
    case CardRole:
        // May be a null pointer, for a card whose body does not read as a card.
        return QVariant::fromValue(m_states.at(index.row()));
    case EventTargetRole: {
        const std::optional<BubbleCard> card = BubbleCard::fromMessage(message, m_myUserId);
        return card ? card->eventTarget : QString();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> PinnedCardStripModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {CardRole, "card"}, {EventTargetRole, "eventTarget"}};
}

void PinnedCardStripModel::setCards(QList<ChatMessage> cards, const QString &myUserId)
{
    // Same cards and same user: no reset, so delegates and any answer in flight keep running.
    if (cards == m_cards && myUserId == m_myUserId)
        return;
    // A different user rebuilds every state, since the card is read with the user id.
    const bool sameUser = myUserId == m_myUserId;
    beginResetModel();
    QList<RequestCardState *> leaving = std::exchange(m_states, {});
    const QList<ChatMessage> before = std::exchange(m_cards, std::move(cards));
    m_myUserId = myUserId;
    for (const ChatMessage &message : std::as_const(m_cards)) {
        // An unchanged card keeps its state: an answer running on it keeps its buttons hidden.
        const qsizetype kept = sameUser ? before.indexOf(message) : -1;
        if (kept >= 0 && leaving.at(kept)) {
            // Nulling the slot keeps a state from being both reused and deleted, and gives a
            // duplicate card its own new state.
            m_states.append(std::exchange(leaving[kept], nullptr));
            continue;
        }
        m_states.append(makeCardState(message));
    }
    endResetModel();
    // The views let go first.
    for (RequestCardState *state : leaving) {
        if (state)
            state->deleteLater();
    }
}

RequestCardState *PinnedCardStripModel::makeCardState(const ChatMessage &message)
{
    const std::optional<BubbleCard> card = BubbleCard::fromMessage(message, m_myUserId);
    if (!card)
        return nullptr;
    RequestCardState::Action onAction;
    // Without an answerable face or an answer hook, the card gets no answer callback.
    if (card->face.answerable && m_hooks.answer) {
        onAction = [answer = m_hooks.answer, id = message.id](QString value) {
            return answer(id, std::move(value));
        };
    }
    std::function<void()> onTap;
    if (m_hooks.open)
        onTap = [open = m_hooks.open, id = message.id] { open(id); };
    // Parented to the model, so a state that is not handed back is still destroyed with it.
    return new RequestCardState(card->face, std::move(onAction), std::move(onTap), this);
}
