#pragma once

#include <QString>

#include <optional>

// A buyer's request for tickets and the seller's offer, as its card message carries it.
struct TicketOfferCardData
{
    static const QString formatError;

    QString requestId;
    QString status = QStringLiteral("pending_seller");
    QString eventId;
    std::optional<QString> eventSlug;
    QString buyerUserId;
    QString sellerUserId;

    // None, with `formatError` in `error`, when the body is not a JSON object.
    static std::optional<TicketOfferCardData> fromMessageBody(const QString &body, QString *error = nullptr);

    // The seller must answer.
    bool isPendingSeller() const { return status == QLatin1StringView("pending_seller"); }
    // The buyer must answer.
    bool isOffered() const { return status == QLatin1StringView("offered"); }
};
