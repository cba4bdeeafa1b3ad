/*
 * Turns a card message into a BubbleCard and sends answers on it. fromMessage picks the parser by
 * message type. Each builder marks the face answerable only when the card's state waits on the own
 * user. sendCardAnswer then sends by kind to the matching CardActionService call.
 */
#include "widgets/bubble/bubble_card.h"

#include "models/ride_request_card_data.h"
#include "models/ticket_offer_card_data.h"
#include "models/ticket_review_card_data.h"
#include "widgets/ride_request_card.h"
#include "widgets/ticket_offer_card.h"
#include "widgets/ticket_review_card.h"

namespace {

// An empty own id matches nobody.
bool isMe(const QString &userId, const QString &myUserId)
{
    return !myUserId.isEmpty() && myUserId == userId;
}

BubbleCard rideCard(const RideRequestCardData &data, const QString &me)
{
    // A ride request can be answered only by its target, and only while it is pending.
    const bool answerable = data.isPending() && isMe(data.targetUserId, me);
    return {.kind = BubbleCard::Kind::RideRequest,
            .requestId = data.requestId,
            .face = rideRequestCardFace(data, answerable),
            .eventTarget = data.event.slugOrId()};
}

BubbleCard ticketOfferCard(const TicketOfferCardData &data, const QString &me)
{
    // A ticket offer is answered by the seller while it waits on the seller, and by the buyer once
    // it is offered.
    const bool answerable = (data.isPendingSeller() && isMe(data.sellerUserId, me)) ||
                            (data.isOffered() && isMe(data.buyerUserId, me));
    return {.kind = BubbleCard::Kind::TicketOffer,
            .requestId = data.requestId,
            .face = ticketOfferCardFace(data, answerable),
            .eventTarget = data.event.slugOrId()};
}

BubbleCard ticketReviewCard(const TicketReviewCardData &data, const QString &me)
{
    const bool answerable = data.isPending() && isMe(data.reviewerUserId, me);
    return {.kind = BubbleCard::Kind::TicketReview,
            .requestId = data.requestId,
            .face = ticketReviewCardFace(data, answerable),
            .eventTarget = data.event.slugOrId()};
}

} // namespace

std::optional<BubbleCard> BubbleCard::fromMessage(const ChatMessage &message, const QString &myUserId)
{
    // Trimming lets an id with stray spaces still match. An id made only of spaces becomes empty
    // and matches nobody.
    const QString me = myUserId.trimmed();
    if (message.type == MessageType::rideRequestCard) {
        if (const auto data = RideRequestCardData::fromMessageBody(message.body))
            return rideCard(*data, me);
    } else if (message.type == MessageType::ticketOfferCard) {
        if (const auto data = TicketOfferCardData::fromMessageBody(message.body))
            return ticketOfferCard(*data, me);
    } else if (message.type == MessageType::ticketReviewCard) {
        if (const auto data = TicketReviewCardData::fromMessageBody(message.body))
            return ticketReviewCard(*data, me);
    }
    // Reached for other message types and for a card body its parser rejects.
    return std::nullopt;
}

QCoro::Task<CardActionOutcome> sendCardAnswer(const CardActionService *cards, BubbleCard card, QString value)
{
    switch (card.kind) {
    case BubbleCard::Kind::RideRequest:
        co_return co_await cards->rideRequestAction(card.requestId, value);
    case BubbleCard::Kind::TicketOffer:
        co_return co_await cards->ticketOfferAction(card.requestId, value);
    case BubbleCard::Kind::TicketReview:
        // TicketReview leaves the switch for the review call below. That call is also the
        // coroutine's final co_return.
        break;
    }
    co_return co_await cards->ticketReview(card.requestId, value);
}
