#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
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

// Every element read by Record::fromJson; one element that is no object or cannot be read empties
// the whole list.
template <typename Record> QList<Record> allOrNothing(const QJsonArray &array)
{
    QList<Record> records;
    records.reserve(array.size());
    for (const QJsonValue &element : array) {
        const std::optional<Record> record =
            element.isObject() ? Record::fromJson(element.toObject()) : std::nullopt;
        if (!record)
            return {};
        records.append(*record);
    }
    return records;
}

} // namespace LenientJson
