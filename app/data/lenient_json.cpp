/*
 * Converts loosely typed JSON values. Numbers are taken directly or parsed from their text form.
 * Anything unreadable becomes 0, or no value when text is asked for.
 */
#include "data/lenient_json.h"

#include <QJsonDocument>

#include <cmath>

namespace {

QString asText(const QJsonValue &value)
{
    return LenientJson::toText(value).value_or(QString());
}

} // namespace

namespace LenientJson {

double toDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    // Other values go through toText, so " 3.5 " gives 3.5 and true gives 0. Any infinite or NaN
    // result also gives 0.
    const double parsed = asText(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

qint64 toInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        // Truncates toward zero, so 2.9 and -2.9 give 2 and -2. Magnitudes of 9e15 or more give 0,
        // which keeps the cast in range.
        const double number = std::trunc(value.toDouble());
        constexpr double limit = 9.0e15;
        return std::isfinite(number) && std::abs(number) < limit ? static_cast<qint64>(number) : 0;
    }
    bool ok = false;
    // Text must hold a whole number: "12" gives 12, but "12.5" fails and gives 0.
    const qint64 parsed = asText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

std::optional<QString> toText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers print without a decimal point, so 3.0 becomes "3". Other numbers use 17
        // significant digits so the text reads back as the same double.
        return number == std::trunc(number) && std::abs(number) < 9.0e15
                   ? QString::number(static_cast<qint64>(number))
                   : QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(
            QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

} // namespace LenientJson
