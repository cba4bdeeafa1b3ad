#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The app server's answer to a poll of a sign-in code.
struct QrPollAnswer
{
    // "scanning", "confirmed" or "expired"; anything else means nothing yet.
    QString status;
    // Only with "confirmed": the new session.
    std::optional<QString> token;
    std::optional<QString> userId;
    std::optional<QString> displayName;
    bool needsPseudonym = false;

    // Values of the wrong kind count as absent ("needsPseudonym" as false).
    static QrPollAnswer fromJson(const QJsonObject &object);

    // "confirmed" with a text token and a text user id: enough to take over the session.
    bool isValidConfirmation() const;
};
