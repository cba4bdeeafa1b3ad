#include "models/qr_poll_answer.h"

namespace {

std::optional<QString> text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QrPollAnswer QrPollAnswer::fromJson(const QJsonObject &object)
{
    return {.status = text(object, "status").value_or(QString()),
            .token = text(object, "token"),
            .userId = text(object, "userId"),
            .displayName = text(object, "displayName"),
            .needsPseudonym = object.value(QLatin1String("needsPseudonym")).toBool(false)};
}

bool QrPollAnswer::isValidConfirmation() const
{
    return status == QLatin1String("confirmed") && token && userId;
}
