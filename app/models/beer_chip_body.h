#pragma once

#include <QString>

#include <optional>

// What the body of a drink check-in message ("beer_chip") announces. The body is JSON text; a body
// that is no JSON object leaves every key unset, and a key that holds no text leaves just that one.
struct BeerChipBody
{
    std::optional<QString> displayName;
    std::optional<QString> drink;
    std::optional<QString> drinkSubtype;
    std::optional<QString> clientId;

    static BeerChipBody read(const QString &body);
};
