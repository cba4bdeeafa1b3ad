#pragma once

#include <QString>

#include <optional>

// A ride request or offer between two members, as its card message carries it.
struct RideRequestCardData
{
    static const QString formatError;

    QString requestId;
    QString status = QStringLiteral("pending");
    QString eventId;
    std::optional<QString> eventSlug;
    // The member who may answer.
    QString targetUserId;

    // None, with `formatError` in `error`, when the body is not a JSON object.
    static std::optional<RideRequestCardData> fromMessageBody(const QString &body, QString *error = nullptr);

    bool isPending() const { return status == QLatin1StringView("pending"); }
};
