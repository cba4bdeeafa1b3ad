#pragma once

#include <QString>

#include <optional>

// The question after a ticket sale whether all went well, as its card message carries it.
struct TicketReviewCardData
{
    static const QString formatError;

    QString requestId;
    QString status = QStringLiteral("pending");
    QString eventId;
    std::optional<QString> eventSlug;
    // The member who may rate.
    QString reviewerUserId;

    // None, with `formatError` in `error`, when the body is not a JSON object.
    static std::optional<TicketReviewCardData> fromMessageBody(const QString &body, QString *error = nullptr);

    bool isPending() const { return status == QLatin1StringView("pending"); }
};
