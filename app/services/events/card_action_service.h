#pragma once

#include "api/events_api.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

class AppServer;

// What a card action came to: success, or the text to show the user (empty when there is nothing
// to show, as after a call skipped for want of a session).
struct CardActionOutcome
{
    bool ok = false;
    QString text;
};

// The answers a member gives on the ride and ticket cards of a chat. Keeps no state; never fails.
class CardActionService
{
public:
    static constexpr std::chrono::milliseconds timeout{8000};

    explicit CardActionService(const AppServer &server, std::chrono::milliseconds deadline = timeout);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static CardActionService &instance();

    // "accept" or "decline".
    QCoro::Task<CardActionOutcome> rideRequestAction(QString requestId, QString action) const;
    // "seller_accept", "seller_decline", "buyer_accept" or "buyer_decline".
    QCoro::Task<CardActionOutcome> ticketOfferAction(QString requestId, QString action) const;
    // "up" or "down".
    QCoro::Task<CardActionOutcome> ticketReview(QString requestId, QString rating) const;

private:
    EventsApi m_api;
    std::chrono::milliseconds m_deadline;
};
