#pragma once

#include "models/card_event.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A ride request or offer between two members, or a request for a bed or a couch, for one event,
// as its card message carries it.
struct RideRequestCardData
{
    static const QString formatError;

    QString requestId;
    QString status = QStringLiteral("pending");
    QString requestType = QStringLiteral("seat_request");
    CardEvent event;
    QString requesterName = QStringLiteral("Jemand");
    // The member who may answer.
    QString targetUserId;

    // None, with `formatError` in `error`, when the body is not a JSON object (the JSON reader's
    // own message when it is no JSON at all).
    static std::optional<RideRequestCardData> fromMessageBody(const QString &body, QString *error = nullptr);
    // From a row of the server's list of open ride requests.
    static RideRequestCardData fromApi(const QJsonObject &row);

    bool isPending() const { return status == QLatin1StringView("pending"); }
    bool isSeatOffer() const { return requestType == QLatin1StringView("seat_offer"); }
    bool isHostSleepRequest() const { return requestType == QLatin1StringView("host_sleep_request"); }
    bool isHostCouchRequest() const { return requestType == QLatin1StringView("host_couch_request"); }

    // The requester's name and what is asked or offered.
    QString titleLine() const;
    QString badgeLabel() const;
    QString primaryActionLabel() const;

    Event toEvent() const { return event.toEvent(); }
};
