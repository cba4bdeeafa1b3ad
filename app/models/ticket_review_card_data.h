#pragma once

#include "models/card_event.h"

#include <QString>

#include <optional>

// The question after a ticket sale whether all went well, as its card message carries it.
struct TicketReviewCardData
{
    static const QString formatError;

    QString requestId;
    QString status = QStringLiteral("pending");
    CardEvent event;
    // The member who may rate.
    QString reviewerUserId;
    QString question = QStringLiteral("Hat alles geklappt?");
    QString hint;
    // "up" or "down" once rated.
    std::optional<QString> rating;

    // None, with `formatError` in `error`, when the body is not a JSON object (the JSON reader's
    // own message when it is no JSON at all).
    static std::optional<TicketReviewCardData> fromMessageBody(const QString &body, QString *error = nullptr);

    bool isPending() const { return status == QLatin1StringView("pending"); }
    bool isSubmitted() const { return status == QLatin1StringView("submitted"); }

    QString badgeLabel() const;

    Event toEvent() const { return event.toEvent(); }
};
