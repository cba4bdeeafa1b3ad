/*
 * Converts JSON values to text, strings and whole numbers, and implements JsonFields. Its readers
 * take the first present key and record only the first failure through fail, so reading one record
 * carries on past a bad field and reports the failure once at the end.
 */
#include "utils/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QVariant>

#include <cmath>

namespace {

// 2^63: the first double that no qint64 can hold.
constexpr double wholeNumberLimit = 9223372036854775808.0;

bool holdsExactInteger(const QJsonValue &value)
{
    // Qt keeps a JSON number that is integral and fits qint64 as an integer, which toVariant
    // exposes as LongLong; every other number comes back as a double.
    return value.toVariant().typeId() == QMetaType::LongLong;
}

QString numberText(const QJsonValue &value)
{
    // Integers print exactly even beyond 2^53, where a double would lose digits.
    if (holdsExactInteger(value))
        return QString::number(value.toInteger());
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return QString::number(number);
    // Integral values up to 1e21 read as plain digits, as the server's own clients print them.
    if (number == std::trunc(number) && std::fabs(number) < 1e21)
        return QString::number(number, 'f', 0);
    // 'g' with shortest precision prints the fewest digits that read back as the same double: 0.1
    // gives "0.1" and 1e21 gives "1e+21".
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString describe(const char *key, const char *kind)
{
    // The message names the first key even when a later key supplied the value.
    return QStringLiteral("\"%1\" is not %2").arg(QLatin1StringView(key), QLatin1StringView(kind));
}

} // namespace

QString jsonTextForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and undefined values both read as "null".
    return QStringLiteral("null");
}

std::optional<QString> jsonString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> jsonWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    if (holdsExactInteger(value))
        return value.toInteger();
    // Cuts towards zero: 3.7 gives 3 and −3.7 gives −3.
    const double truncated = std::trunc(value.toDouble());
    // −2^63 itself fits a qint64, hence the strict bound below and the inclusive one above.
    if (!std::isfinite(truncated) || truncated >= wholeNumberLimit || truncated < -wholeNumberLimit)
        return std::nullopt;
    return static_cast<qint64>(truncated);
}

std::optional<QJsonValue> parseJsonText(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // A parsed document that is not an array is read as an object.
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

QJsonValue JsonFields::first(Keys keys) const
{
    for (const char *key : keys) {
        const QJsonValue value = m_object.value(QLatin1StringView(key));
        // A null value counts as absent, so {"a": null, "b": 5} with keys a, b yields 5.
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString JsonFields::textForm(Keys keys, const QString &fallback) const
{
    return optionalTextForm(keys).value_or(fallback);
}

std::optional<QString> JsonFields::optionalTextForm(Keys keys) const
{
    const QJsonValue value = first(keys);
    // Absent gives none, while a present value of any kind becomes text and never fails the read.
    if (value.isUndefined())
        return std::nullopt;
    return jsonTextForm(value);
}

QString JsonFields::string(Keys keys, const QString &fallback)
{
    return optionalString(keys).value_or(fallback);
}

std::optional<QString> JsonFields::optionalString(Keys keys)
{
    const QJsonValue value = first(keys);
    if (value.isUndefined())
        return std::nullopt;
    const std::optional<QString> text = jsonString(value);
    // A present value of the wrong kind both fails the read and returns none, so string() then
    // gives its fallback.
    if (!text)
        fail(describe(*keys.begin(), "a string"));
    return text;
}

qint64 JsonFields::wholeNumber(Keys keys, qint64 fallback)
{
    return optionalWholeNumber(keys).value_or(fallback);
}

std::optional<qint64> JsonFields::optionalWholeNumber(Keys keys)
{
    const QJsonValue value = first(keys);
    if (value.isUndefined())
        return std::nullopt;
    const std::optional<qint64> number = jsonWholeNumber(value);
    if (!number)
        fail(describe(*keys.begin(), "a number"));
    return number;
}

std::optional<qint64> JsonFields::optionalInteger(Keys keys)
{
    const QJsonValue value = first(keys);
    if (value.isUndefined())
        return std::nullopt;
    // A double such as 3.5 is refused rather than truncated, unlike in optionalWholeNumber.
    if (!holdsExactInteger(value)) {
        fail(describe(*keys.begin(), "an integer"));
        return std::nullopt;
    }
    return value.toInteger();
}

std::optional<double> JsonFields::optionalFiniteNumber(Keys keys)
{
    const QJsonValue value = first(keys);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        fail(describe(*keys.begin(), "a finite number"));
        return std::nullopt;
    }
    return value.toDouble();
}

bool JsonFields::exactlyTrue(Keys keys) const
{
    const QJsonValue value = first(keys);
    // The string "true" and the number 1 both give false here, and neither fails the read.
    return value.isBool() && value.toBool();
}

bool JsonFields::boolean(Keys keys, bool fallback)
{
    const QJsonValue value = first(keys);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool()) {
        fail(describe(*keys.begin(), "a boolean"));
        return fallback;
    }
    return value.toBool();
}

std::optional<QJsonObject> JsonFields::optionalObject(Keys keys)
{
    const QJsonValue value = first(keys);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject()) {
        fail(describe(*keys.begin(), "an object"));
        return std::nullopt;
    }
    return value.toObject();
}

void JsonFields::fail(const QString &reason)
{
    // Only the first reason is kept and later failures leave it unchanged; an empty reason never
    // marks the read as failed.
    if (m_error.isEmpty())
        m_error = reason;
}
