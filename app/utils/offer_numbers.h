#pragma once

#include <QJsonValue>

// How ticket offers and request cards read their numbers and flags, which the server sends as
// JSON numbers, texts with a decimal comma or booleans alike.

// An integer as it is, another number cut towards zero, a text read as an integer or, with ","
// as ".", as a decimal cut towards zero; `fallback` for anything else and for values no int holds.
int offerCount(const QJsonValue &value, int fallback);

// A number, or a text read as a decimal with "," as "."; 0 for anything else and for non-finite
// values.
double offerPrice(const QJsonValue &value);

// A boolean as it is, a number unless 0, a text "true", "1" or "yes" (trimmed, any case).
bool offerFlag(const QJsonValue &value);
