#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>

#include <optional>

// Readers for the answers of the chat REST calls: a record, or a list of records, from a JSON
// value, or none when the value does not have that shape.
namespace ChatRestReaders {

template <typename Record> std::optional<Record> object(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    return Record::fromJson(json.toObject());
}

// A list whose every element is an object that `Record::fromJson` reads.
template <typename Record> std::optional<QList<Record>> list(const QJsonValue &json)
{
    if (!json.isArray())
        return std::nullopt;
    const QJsonArray elements = json.toArray();
    QList<Record> records;
    records.reserve(elements.size());
    for (const QJsonValue &element : elements) {
        std::optional<Record> record = object<Record>(element);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

// The object elements of a list, others skipped; none when an object cannot be read.
template <typename Record> std::optional<QList<Record>> objectEntries(const QJsonArray &elements)
{
    QList<Record> records;
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            continue;
        std::optional<Record> record = Record::fromJson(element.toObject());
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

} // namespace ChatRestReaders
