#include "models/qr_poll_answer.h"

#include "utils/json_fields.h"

QrPollAnswer QrPollAnswer::fromJson(const QJsonObject &object)
{
    return {.status = jsonString(object.value(QLatin1String("status"))).value_or(QString()),
            .token = jsonString(object.value(QLatin1String("token"))),
            .userId = jsonString(object.value(QLatin1String("userId"))),
            .displayName = jsonString(object.value(QLatin1String("displayName"))),
            .needsPseudonym = object.value(QLatin1String("needsPseudonym")).toBool(false)};
}

bool QrPollAnswer::isValidConfirmation() const
{
    return status == QLatin1String("confirmed") && token && userId;
}
