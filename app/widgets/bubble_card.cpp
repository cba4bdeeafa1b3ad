/*
 * Builds the card shown in a chat bubble from a card message's body and the own user id, and sends
 * an answer to it. fromMessage picks a builder by message type. Each builder fills the shared
 * fields and adds answer actions only when the card is pending for the own user in the matching
 * role. sendCardAnswer routes the chosen action's value to the service call for the card's kind.
 */
#include "widgets/bubble_card.h"

#include "models/ride_request_card_data.h"
#include "models/ticket_offer_card_data.h"
#include "models/ticket_review_card_data.h"

namespace {

QString eventTarget(const std::optional<QString> &slug, const QString &eventId)
{
    // A slug of only spaces counts as missing, so the id is used instead; a usable slug is
    // returned untrimmed.
    return slug && !slug->trimmed().isEmpty() ? *slug : eventId;
}

std::optional<BubbleCard> rideCard(const RideRequestCardData &data, const QString &myUserId)
{
    BubbleCard card{.kind = BubbleCard::Kind::RideRequest,
                    .requestId = data.requestId,
                    .status = data.status,
                    .eventTarget = eventTarget(data.eventSlug, data.eventId)};
    // Only the request's target gets the accept and decline actions, and only while the request is
    // pending; an empty own id never matches.
    if (data.isPending() && !myUserId.isEmpty() && myUserId == data.targetUserId)
        card.actions = {{QStringLiteral("Annehmen"), QStringLiteral("accept")},
                        {QStringLiteral("Ablehnen"), QStringLiteral("decline")}};
    return card;
}

std::optional<BubbleCard> ticketOfferCard(const TicketOfferCardData &data, const QString &myUserId)
{
    BubbleCard card{.kind = BubbleCard::Kind::TicketOffer,
                    .requestId = data.requestId,
                    .status = data.status,
                    .eventTarget = eventTarget(data.eventSlug, data.eventId)};
    const QString me = myUserId.trimmed();
    // Without an own id the card is returned read-only.
    if (me.isEmpty())
        return card;
    // The seller answers while the card awaits the seller; once it is offered, the buyer answers.
    // Anyone else gets no actions.
    if (data.isPendingSeller() && me == data.sellerUserId)
        card.actions = {{QStringLiteral("Verkaufen"), QStringLiteral("seller_accept")},
                        {QStringLiteral("Ablehnen"), QStringLiteral("seller_decline")}};
    else if (data.isOffered() && me == data.buyerUserId)
        card.actions = {{QStringLiteral("Angebot annehmen"), QStringLiteral("buyer_accept")},
                        {QStringLiteral("Ablehnen"), QStringLiteral("buyer_decline")}};
    return card;
}

std::optional<BubbleCard> ticketReviewCard(const TicketReviewCardData &data, const QString &myUserId)
{
    BubbleCard card{.kind = BubbleCard::Kind::TicketReview,
                    .requestId = data.requestId,
                    .status = data.status,
                    .eventTarget = eventTarget(data.eventSlug, data.eventId)};
    const QString me = myUserId.trimmed();
    if (data.isPending() && !me.isEmpty() && me == data.reviewerUserId)
        card.actions = {{QStringLiteral("👍"), QStringLiteral("up")},
                        {QStringLiteral("👎"), QStringLiteral("down")}};
    return card;
}

} // namespace

std::optional<BubbleCard> BubbleCard::fromMessage(const ChatMessage &message, const QString &myUserId)
{
    if (message.type == MessageType::rideRequestCard) {
        if (const auto data = RideRequestCardData::fromMessageBody(message.body))
            return rideCard(*data, myUserId);
    } else if (message.type == MessageType::ticketOfferCard) {
        if (const auto data = TicketOfferCardData::fromMessageBody(message.body))
            return ticketOfferCard(*data, myUserId);
    } else if (message.type == MessageType::ticketReviewCard) {
        if (const auto data = TicketReviewCardData::fromMessageBody(message.body))
            return ticketReviewCard(*data, myUserId);
    }
    // Reached both for other message types and for a body that does not parse as its card.
    return std::nullopt;
}

QCoro::Task<CardActionOutcome> sendCardAnswer(const CardActionService *cards, BubbleCard card, QString value)
{
    // card and value are taken by value, so they stay in the coroutine frame across the awaits.
    // The review kind breaks out to the call after the switch.
    switch (card.kind) {
    case BubbleCard::Kind::RideRequest:
        co_return co_await cards->rideRequestAction(card.requestId, value);
    case BubbleCard::Kind::TicketOffer:
        co_return co_await cards->ticketOfferAction(card.requestId, value);
    case BubbleCard::Kind::TicketReview:
        break;
    }
    co_return co_await cards->ticketReview(card.requestId, value);
}
