/*
 * Reads the app server's answer to a sign-in code poll and decides whether it hands over a
 * session.
 */
#include "models/qr_poll_answer.h"

#include "utils/json_fields.h"

QrPollAnswer QrPollAnswer::fromJson(const QJsonObject &object)
{
    return {.status = jsonString(object.value(QLatin1StringView("status"))).value_or(QString()),
            .token = jsonString(object.value(QLatin1StringView("token"))),
            .userId = jsonString(object.value(QLatin1StringView("userId"))),
            .displayName = jsonString(object.value(QLatin1StringView("displayName"))),
            .needsPseudonym = object.value(QLatin1StringView("needsPseudonym")).toBool(false)};
}

bool QrPollAnswer::isValidConfirmation() const
{
    // All three must hold. A "confirmed" status without a token or a user id still does not count
    // as a confirmation.
    return status == QLatin1StringView("confirmed") && token && userId;
}
