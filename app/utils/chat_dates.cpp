/*
 * Turns moments into local calendar days and German chat labels. Relative labels go through now(),
 * so an injected clock fixes "today"; the static formatters need no clock.
 */
#include "utils/chat_dates.h"

#include <QLocale>

namespace {

// Built once on first use, so weekday and month names are German whatever the system locale is.
const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

QDate localDate(const QDateTime &moment)
{
    return moment.toLocalTime().date();
}

} // namespace

ChatDates::ChatDates(Clock clock) : m_clock(std::move(clock)) {}

QDateTime ChatDates::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QDate ChatDates::today() const
{
    return localDate(now());
}

qint64 ChatDates::daysAgo(const QDateTime &moment) const
{
    // Positive when the moment's date is earlier: a moment at 23:59 on 3 March with today 5 March
    // gives 2.
    return localDate(moment).daysTo(today());
}

bool ChatDates::inCurrentYear(const QDateTime &moment) const
{
    return localDate(moment).year() == today().year();
}

QString ChatDates::time(const QDateTime &moment)
{
    // Converted to local time first, so the hour agrees with the local calendar day used by the
    // other labels.
    return moment.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString ChatDates::dayMonth(const QDateTime &moment)
{
    return localDate(moment).toString(QStringLiteral("dd.MM."));
}

QString ChatDates::dayMonthYear(const QDateTime &moment)
{
    return localDate(moment).toString(QStringLiteral("dd.MM.yyyy"));
}

QString ChatDates::weekday(const QDateTime &moment)
{
    return german().dayName(localDate(moment).dayOfWeek(), QLocale::LongFormat);
}

QString ChatDates::longDate(const QDateTime &moment)
{
    const QDate date = localDate(moment);
    return QStringLiteral("%1. %2 %3")
        .arg(date.day())
        .arg(german().monthName(date.month(), QLocale::LongFormat))
        .arg(date.year());
}

QString ChatDates::rowTime(const QDateTime &moment) const
{
    // A future moment gives a negative count and falls to the default branch, shown as a date.
    switch (daysAgo(moment)) {
    case 0:
        return time(moment);
    case 1:
        return QStringLiteral("gestern");
    case 2:
        return QStringLiteral("vorgestern");
    default:
        return inCurrentYear(moment) ? dayMonth(moment) : dayMonthYear(moment);
    }
}

QString ChatDates::dayLabel(const QDateTime &moment) const
{
    const qint64 days = daysAgo(moment);
    if (days == 0)
        return QStringLiteral("Heute");
    if (days == 1)
        return QStringLiteral("Gestern");
    // Also true for every negative count, so any future day shows its weekday.
    if (days < 7)
        return weekday(moment);
    return longDate(moment);
}
