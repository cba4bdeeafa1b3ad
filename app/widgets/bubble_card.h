#pragma once

#include "models/chat_message.h"
#include "services/card_action_service.h"

#include <QCoroTask>

#include <QList>
#include <QString>

#include <optional>

// A ride or ticket card inside a bubble: which card, whether the own user may answer it, and the
// event it opens.
struct BubbleCard
{
    enum class Kind { RideRequest, TicketOffer, TicketReview };

    struct Action
    {
        QString label;
        // What the card sends.
        QString value;

        bool operator==(const Action &) const = default;
    };

    Kind kind = Kind::RideRequest;
    QString requestId;
    QString status;
    // The answers the own user may give; empty when the card is read-only.
    QList<Action> actions;
    // The event's slug, else its id; empty when the card names no event.
    QString eventTarget;

    // None for other types and for bodies that do not read as the card.
    static std::optional<BubbleCard> fromMessage(const ChatMessage &message, const QString &myUserId);
};

// Sends `value` as the own answer on `card` through the call of its kind.
QCoro::Task<CardActionOutcome> sendCardAnswer(const CardActionService *cards, BubbleCard card, QString value);
