#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The JSON object a card message carries in its body. None for anything else, with `error` set to
// `formatError` for JSON that is not an object and to the JSON reader's message for a body that
// is no JSON (when `error` is given).
std::optional<QJsonObject> cardBodyObject(const QString &body, const QString &formatError = {},
                                          QString *error = nullptr);
