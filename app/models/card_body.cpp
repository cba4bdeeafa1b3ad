#include "models/card_body.h"

#include "utils/json_fields.h"

std::optional<QJsonObject> cardBodyObject(const QString &body)
{
    const std::optional<QJsonValue> json = parseJsonText(body.toUtf8());
    if (!json || !json->isObject())
        return std::nullopt;
    return json->toObject();
}
