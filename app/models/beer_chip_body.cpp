/*
 * Parses the body as JSON and takes four keys through jsonString. A body that does not parse gives
 * an empty object, so every key reads as unset.
 */
#include "models/beer_chip_body.h"

#include "utils/json_fields.h"

#include <QJsonDocument>
#include <QJsonObject>

BeerChipBody BeerChipBody::read(const QString &body)
{
    const QJsonObject object = QJsonDocument::fromJson(body.toUtf8()).object();
    return {.displayName = jsonString(object.value(QLatin1StringView("displayName"))),
            .drink = jsonString(object.value(QLatin1StringView("drink"))),
            .drinkSubtype = jsonString(object.value(QLatin1StringView("drinkSubtype"))),
            .clientId = jsonString(object.value(QLatin1StringView("clientId")))};
}
