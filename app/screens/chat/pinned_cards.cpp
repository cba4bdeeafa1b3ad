/*
 * Picks the pinned cards from a newest-first message list. Each card message gets a request key,
 * and only the first message per key is tested for a status that still waits. A body that is not
 * an object is never active, and it is keyed by type and message id.
 */
#include "screens/chat/pinned_cards.h"

#include "models/card_body.h"
#include "screens/chat/chat_screen_rows.h"

#include <QSet>
#include <QVariant>

namespace PinnedCards {

namespace {

QString field(const QJsonObject &body, QLatin1StringView name)
{
    // Reading the value through QVariant turns numbers into text as well. A missing key gives an
    // empty string.
    return body.value(name).toVariant().toString().trimmed();
}

} // namespace

bool isActive(const ChatMessage &message)
{
    const std::optional<QJsonObject> body = cardBodyObject(message.body);
    if (!body)
        return false;
    const QString status = field(*body, QLatin1StringView("status")).toLower();
    // Ticket offers wait in two states, ride requests and ticket reviews only in "pending", and
    // other card types never pin.
    if (message.type == MessageType::ticketOfferCard)
        return status == u"pending_seller" || status == u"offered";
    return (message.type == MessageType::rideRequestCard || message.type == MessageType::ticketReviewCard) &&
           status == u"pending";
}

QString key(const ChatMessage &message)
{
    const QJsonObject body = cardBodyObject(message.body).value_or(QJsonObject());
    const QString requestId = field(body, QLatin1StringView("requestId"));
    if (message.type == MessageType::ticketReviewCard) {
        const QString promptId = field(body, QLatin1StringView("promptId"));
        // A review keys as type:promptId. Without a prompt it keys as type:requestId:reviewer. If
        // either of those is missing, it falls to the plain rule below.
        if (!promptId.isEmpty())
            return message.type + QLatin1Char(':') + promptId;
        const QString reviewer = field(body, QLatin1StringView("reviewerUserId"));
        if (!requestId.isEmpty() && !reviewer.isEmpty())
            return message.type + QLatin1Char(':') + requestId + QLatin1Char(':') + reviewer;
    }
    return message.type + QLatin1Char(':') + (requestId.isEmpty() ? message.id : requestId);
}

QList<ChatMessage> select(const QList<ChatMessage> &messages)
{
    QSet<QString> seen;
    QList<ChatMessage> pinned;
    for (const ChatMessage &message : messages) {
        // Non-card messages neither pin nor take up a key.
        if (!ChatScreenRows::isCardType(message.type))
            continue;
        const QString cardKey = key(message);
        if (seen.contains(cardKey))
            continue;
        seen.insert(cardKey);
        if (isActive(message))
            pinned.append(message);
    }
    return pinned;
}

} // namespace PinnedCards
