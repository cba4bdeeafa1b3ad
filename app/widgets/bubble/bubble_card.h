#pragma once

#include "models/chat_message.h"
#include "services/events/card_action_service.h"
#include "widgets/request_card.h"

#include <QCoroTask>

#include <QString>

#include <optional>

// A ride or ticket card inside a bubble: which card, what it shows, whether the own user may
// answer it, and the event it opens.
struct BubbleCard
{
    enum class Kind { RideRequest, TicketOffer, TicketReview };

    Kind kind = Kind::RideRequest;
    QString requestId;
    // `face.answerable` is true only for the member who may answer.
    RequestCardFace face;
    // The event's slug, else its id; empty when the card names no event.
    QString eventTarget;

    // None for other types and for bodies that do not read as the card.
    static std::optional<BubbleCard> fromMessage(const ChatMessage &message, const QString &myUserId);
};

// Sends `value` as the own answer on `card` through the call of its kind.
QCoro::Task<CardActionOutcome> sendCardAnswer(const CardActionService *cards, BubbleCard card, QString value);
