#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QList>

#include <initializer_list>
#include <optional>
#include <utility>

// The text form of any JSON value: a string as it is, an integral number without ".0", other
// numbers in their shortest exact form, true/false, "null", and lists and objects as compact JSON.
QString jsonTextForm(const QJsonValue &value);

// The text of a JSON string; none for any other kind.
std::optional<QString> jsonString(const QJsonValue &value);

// A JSON number as a whole number, the fraction cut off towards zero. None for any other kind and
// for numbers no 64-bit integer can hold (infinite, NaN, beyond ±2^63).
std::optional<qint64> jsonWholeNumber(const QJsonValue &value);

// The object or list that a JSON text holds; none when the text is not JSON.
std::optional<QJsonValue> parseJsonText(const QByteArray &text);

// Reads the fields of one server record by the rules all readers share. Each field names its keys
// in order of preference; the first key whose value is present and not null wins. Strict readers
// (string, wholeNumber, integer, boolean, object) mark the whole read as failed when the value has
// another kind; the record's reader checks `failed()` once at the end and gives up on the record.
class JsonFields
{
public:
    using Keys = std::initializer_list<const char *>;

    explicit JsonFields(const QJsonObject &object) : m_object(object) {}

    // The first present, non-null value; Undefined when there is none.
    QJsonValue first(Keys keys) const;

    QString textForm(Keys keys, const QString &fallback = {}) const;
    std::optional<QString> optionalTextForm(Keys keys) const;

    QString string(Keys keys, const QString &fallback = {});
    std::optional<QString> optionalString(Keys keys);

    qint64 wholeNumber(Keys keys, qint64 fallback = 0);
    std::optional<qint64> optionalWholeNumber(Keys keys);
    // Stricter: the number must hold an integer, so 3.5 fails instead of reading as 3. Qt's JSON
    // parser stores an integral "3.0" as the integer 3, so that one passes.
    std::optional<qint64> optionalInteger(Keys keys);

    // A finite JSON number; anything else fails the read.
    std::optional<double> optionalFiniteNumber(Keys keys);

    // True only for the JSON value true.
    bool exactlyTrue(Keys keys) const;
    // Must be true or false when present.
    bool boolean(Keys keys, bool fallback = false);

    std::optional<QJsonObject> optionalObject(Keys keys);

    // How a list of records treats what is not a list or not an object.
    enum class ListRule {
        SkipOthers,    // a non-list is an empty list, non-object elements are skipped
        ObjectsOnly,   // a non-list or a non-object element fails the read
        ObjectsIfList, // a non-list is an empty list, a non-object element fails the read
    };

    // Each object element is read by Record::fromJson; a failed element fails the whole read.
    template <typename Record> QList<Record> records(Keys keys, ListRule rule)
    {
        QList<Record> list;
        const QJsonValue value = first(keys);
        if (value.isUndefined())
            return list;
        if (!value.isArray()) {
            if (rule == ListRule::ObjectsOnly)
                fail(QStringLiteral("\"%1\" is not a list").arg(QLatin1StringView(*keys.begin())));
            return list;
        }
        const QJsonArray elements = value.toArray();
        for (const QJsonValue &element : elements) {
            if (!element.isObject()) {
                if (rule != ListRule::SkipOthers)
                    fail(QStringLiteral("\"%1\" holds a non-object").arg(QLatin1StringView(*keys.begin())));
                continue;
            }
            QString elementError;
            std::optional<Record> record = Record::fromJson(element.toObject(), &elementError);
            if (!record) {
                fail(QStringLiteral("\"%1\": ").arg(QLatin1StringView(*keys.begin())) + elementError);
                continue;
            }
            list.append(std::move(*record));
        }
        return list;
    }

    // The record when every field could be read, else none and the reason in `error`.
    template <typename Record> std::optional<Record> result(Record record, QString *error) const
    {
        if (!failed())
            return record;
        if (error)
            *error = m_error;
        return std::nullopt;
    }

    void fail(const QString &reason);
    bool failed() const { return !m_error.isEmpty(); }
    // The first reason the read failed, for diagnostics.
    const QString &error() const { return m_error; }

private:
    QJsonObject m_object;
    QString m_error;
};
