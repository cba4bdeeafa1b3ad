/*
 * Reads offer counts, prices and flags from loosely typed JSON values. It accepts numbers, or
 * strings with a decimal comma, and falls back to a default instead of failing.
 */
#include "utils/offer_numbers.h"

#include <QString>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Cut towards zero; none when the result would not fit an int (also for infinity and NaN).
std::optional<int> truncatedInt(double number)
{
    const double whole = std::trunc(number);
    // Written negated so that NaN, which fails every comparison, also gives none.
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(whole);
}

std::optional<double> decimalText(const QString &text)
{
    bool ok = false;
    // A decimal comma is accepted, so "12,50" reads as 12.5.
    const double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

int offerCount(const QJsonValue &value, int fallback)
{
    if (value.isDouble())
        return truncatedInt(value.toDouble()).value_or(fallback);
    if (!value.isString())
        return fallback;
    bool ok = false;
    // Whole-number strings are tried first; "2,5" fails toInt and then truncates to 2 through the
    // decimal path.
    const int whole = value.toString().trimmed().toInt(&ok);
    if (ok)
        return whole;
    const std::optional<double> decimal = decimalText(value.toString());
    return decimal ? truncatedInt(*decimal).value_or(fallback) : fallback;
}

double offerPrice(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0;
    if (value.isString())
        return decimalText(value.toString()).value_or(0);
    return 0;
}

bool offerFlag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return false;
    // Case and blanks are ignored, so " Yes " counts as true; any other string, "no" included, is
    // false.
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1StringView("true") || text == QLatin1StringView("1") ||
           text == QLatin1StringView("yes");
}
