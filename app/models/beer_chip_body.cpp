#include "models/beer_chip_body.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<QString> textOf(const QJsonObject &body, QLatin1StringView key)
{
    const QJsonValue value = body.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

BeerChipBody BeerChipBody::read(const QString &body)
{
    const QJsonObject object = QJsonDocument::fromJson(body.toUtf8()).object();
    return {.displayName = textOf(object, QLatin1StringView("displayName")),
            .drink = textOf(object, QLatin1StringView("drink")),
            .drinkSubtype = textOf(object, QLatin1StringView("drinkSubtype")),
            .clientId = textOf(object, QLatin1StringView("clientId"))};
}
