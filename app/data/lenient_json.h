#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The drink data's values as the server writes them: numbers may come as texts, texts as
// numbers. A number that cannot be read gives 0.
namespace LenientJson {

double toDouble(const QJsonValue &value);
// A fraction is cut off.
qint64 toInt(const QJsonValue &value);
// Any value but null turned into text; none when missing or null.
std::optional<QString> toText(const QJsonValue &value);

} // namespace LenientJson
