#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The JSON object a card message carries in its body; none when the body is anything else.
std::optional<QJsonObject> cardBodyObject(const QString &body);
