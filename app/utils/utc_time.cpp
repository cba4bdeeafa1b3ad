/*
 * Parses and writes ISO-8601 instants at microsecond precision. readIso matches one pattern and
 * checks the fields; parse turns them into microseconds since the epoch by calendar arithmetic
 * from the Julian day, or through QDateTime for zoneless local times; toIsoString reverses that
 * arithmetic, with floorDiv keeping times before 1970 on the right day.
 */
#include "utils/utc_time.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <chrono>
#include <limits>

namespace {

constexpr qint64 microsPerSecond = 1'000'000;
constexpr qint64 microsPerDay = 86'400 * microsPerSecond;
// Julian day number of 1970-01-01, so toJulianDay() minus it counts days since the epoch.
constexpr qint64 julianDayOfEpoch = 2'440'588;

struct IsoFields
{
    QDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int micros = 0;
    // Empty when the text named no zone; 0 for "Z".
    std::optional<int> offsetSeconds;
};

// Extended and basic forms; the time may stop after the hour or the minutes, a blank may stand
// before the zone, and fraction digits beyond the sixth are dropped.
const QRegularExpression &isoPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-?([0-9]{2})-?([0-9]{2})"
                       "(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
                       "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    return pattern;
}

int number(const QRegularExpressionMatch &match, int group)
{
    // An unmatched group gives an empty view, which toInt reads as 0: a missing minute or second
    // counts as 0.
    return match.capturedView(group).toInt();
}

std::optional<IsoFields> readIso(QStringView text)
{
    const QRegularExpressionMatch match = isoPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    IsoFields fields;
    fields.date = QDate(number(match, 1), number(match, 2), number(match, 3));
    fields.hour = number(match, 4);
    fields.minute = number(match, 5);
    fields.second = number(match, 6);
    const QStringView fraction = match.capturedView(7);
    // Pads or cuts the fraction to six digits: ".5" gives 500000 µs, ".1234567" gives 123456.
    for (int i = 0; i < 6; ++i)
        fields.micros = fields.micros * 10 + (i < fraction.size() ? fraction.at(i).unicode() - u'0' : 0);
    // Group 8 holds the whole zone, "Z" included; for "Z" the offset groups are empty and the
    // offset becomes 0.
    if (!match.capturedView(8).isEmpty()) {
        const int offsetHours = number(match, 10);
        const int offsetMinutes = number(match, 11);
        // Needed because the pattern accepts any two digits: "+24" or "+05:60" gives none.
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        const int sign = match.capturedView(9) == u"-" ? -1 : 1;
        fields.offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    // QDate rejects dates such as 2023-02-30; hour 24 and second 60 give none as well.
    if (!fields.date.isValid() || fields.hour > 23 || fields.minute > 59 || fields.second > 59)
        return std::nullopt;
    return fields;
}

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    // C++ division truncates towards zero; this rounds down instead: floorDiv(-1, 1000) is -1, not
    // 0.
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

std::optional<UtcTime> UtcTime::parse(QStringView text, MissingZone missingZone, bool *zoneGiven)
{
    const std::optional<IsoFields> fields = readIso(text);
    if (!fields)
        return std::nullopt;
    if (zoneGiven)
        *zoneGiven = fields->offsetSeconds.has_value();
    // QDateTime knows the local zone's offset at that moment; the QTime carries whole seconds
    // only, so the fraction is added afterwards.
    if (!fields->offsetSeconds && missingZone == MissingZone::LocalTime) {
        const QDateTime local(fields->date, QTime(fields->hour, fields->minute, fields->second),
                              Qt::LocalTime);
        return UtcTime(fromMSecsSinceEpoch(local.toMSecsSinceEpoch()).m_microseconds + fields->micros);
    }
    const qint64 days = fields->date.toJulianDay() - julianDayOfEpoch;
    // Example: "1970-01-02T00:00:00+01:00" gives days 1 and seconds 86400 − 3600 = 82800.
    const qint64 seconds = ((days * 24 + fields->hour) * 60 + fields->minute) * 60 + fields->second -
                           fields->offsetSeconds.value_or(0);
    return UtcTime(seconds * microsPerSecond + fields->micros);
}

std::optional<QDate> UtcTime::writtenDate(QStringView text)
{
    const std::optional<IsoFields> fields = readIso(text);
    if (!fields)
        return std::nullopt;
    return fields->date;
}

UtcTime UtcTime::fromMicrosecondsSinceEpoch(qint64 microseconds)
{
    return UtcTime(microseconds);
}

UtcTime UtcTime::fromMSecsSinceEpoch(qint64 milliseconds)
{
    // Beyond ±292,000 years the microseconds saturate instead of wrapping.
    qint64 microseconds = 0;
    if (__builtin_mul_overflow(milliseconds, qint64(1000), &microseconds))
        microseconds =
            milliseconds < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return UtcTime(microseconds);
}

UtcTime UtcTime::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The system clock truncated to whole microseconds.
    return UtcTime(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count());
}

qint64 UtcTime::toMSecsSinceEpoch() const
{
    // Rounds down so -1 µs gives -1 ms, just before the epoch, not the epoch itself.
    return floorDiv(m_microseconds, 1000);
}

QDateTime UtcTime::toLocalTime() const
{
    return QDateTime::fromMSecsSinceEpoch(toMSecsSinceEpoch(), Qt::LocalTime);
}

QString UtcTime::toIsoString() const
{
    const qint64 days = floorDiv(m_microseconds, microsPerDay);
    // The remainder of a negative time is negative; adding a day turns it into time since that
    // day's midnight: -1 µs gives 1969-12-31 at 23:59:59.999999.
    qint64 microsOfDay = m_microseconds % microsPerDay;
    if (microsOfDay < 0)
        microsOfDay += microsPerDay;
    const QDate date = QDate::fromJulianDay(julianDayOfEpoch + days);
    const qint64 secondsOfDay = microsOfDay / microsPerSecond;
    const qint64 micros = microsOfDay % microsPerSecond;
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'))
                       .arg(secondsOfDay / 3600, 2, 10, QLatin1Char('0'))
                       .arg(secondsOfDay / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(secondsOfDay % 60, 2, 10, QLatin1Char('0'))
                       .arg(micros / 1000, 3, 10, QLatin1Char('0'));
    // Sub-millisecond digits are appended only when present: 123456 µs writes ".123456", 123000 µs
    // writes ".123".
    if (micros % 1000 != 0)
        text += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
    return text + u'Z';
}
