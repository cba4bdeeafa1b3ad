#pragma once

#include "models/card_event.h"

#include <QString>

#include <optional>

// A buyer's request for tickets and the seller's offer, as its card message carries it.
struct TicketOfferCardData
{
    static const QString formatError;

    QString requestId;
    QString status = QStringLiteral("pending_seller");
    CardEvent event;
    QString buyerUserId;
    QString buyerName = QStringLiteral("Jemand");
    QString sellerUserId;
    int requestedCount = 1;
    double pricePerTicketEur = 0;
    double totalPriceEur = 0;

    // None, with `formatError` in `error`, when the body is not a JSON object (the JSON reader's
    // own message when it is no JSON at all).
    static std::optional<TicketOfferCardData> fromMessageBody(const QString &body, QString *error = nullptr);

    // The seller must answer.
    bool isPendingSeller() const { return status == QLatin1StringView("pending_seller"); }
    // The buyer must answer.
    bool isOffered() const { return status == QLatin1StringView("offered"); }
    bool isAccepted() const { return status == QLatin1StringView("accepted"); }
    bool isDeclined() const { return status == QLatin1StringView("declined"); }

    // Who asks, offers or sold how many tickets, by status.
    QString titleLine() const;
    // The count and the price per ticket.
    QString detailLine() const;
    QString badgeLabel() const;

    Event toEvent() const { return event.toEvent(); }

private:
    // "1 Ticket", "3 Tickets".
    QString ticketCountText() const;
};
