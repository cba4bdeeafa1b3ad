#include "models/own_account.h"

#include <QJsonValue>
#include <QVariant>

namespace {

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

OwnAccount OwnAccount::fromJson(const QJsonObject &json)
{
    return {.id = json.value(QStringLiteral("id")).toVariant().toString(),
            .avatarUrl = optionalText(json, QStringLiteral("avatar_url")),
            .role = optionalText(json, QStringLiteral("role"))};
}
