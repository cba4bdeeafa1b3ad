/*
 * Reads the signed-in account. The id passes through QVariant so a number becomes text, and
 * avatar_url and role pass through jsonString.
 */
#include "models/own_account.h"

#include "utils/json_fields.h"

#include <QJsonValue>
#include <QVariant>

OwnAccount OwnAccount::fromJson(const QJsonObject &json)
{
    return {.id = json.value(QStringLiteral("id")).toVariant().toString(),
            .avatarUrl = jsonString(json.value(QStringLiteral("avatar_url"))),
            .role = jsonString(json.value(QStringLiteral("role")))};
}
