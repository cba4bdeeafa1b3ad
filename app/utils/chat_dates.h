#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Calendar days and the time and date texts of the chat views, in local time. "Today" comes from
// a clock that tests replace.
class ChatDates
{
public:
    using Clock = std::function<QDateTime()>;

    // Without a clock, the system's.
    explicit ChatDates(Clock clock = {});

    QDateTime now() const;

    // Local calendar days from the moment's date to today's: 0 today, 1 yesterday, 2 the day
    // before; negative for later days. Counted in dates, not in 24-hour steps, so a clock change
    // in between does not shift a day.
    qint64 daysAgo(const QDateTime &moment) const;
    // The moment falls in the current local calendar year.
    bool inCurrentYear(const QDateTime &moment) const;

    // "09:05": hours and minutes, 24-hour, two digits each.
    static QString time(const QDateTime &moment);
    // "05.03.": day and month, two digits each.
    static QString dayMonth(const QDateTime &moment);
    // "05.03.2024".
    static QString dayMonthYear(const QDateTime &moment);
    // "Dienstag": the German weekday.
    static QString weekday(const QDateTime &moment);
    // "5. März 2024": the day without padding, the German month and the year.
    static QString longDate(const QDateTime &moment);

    // The time label of a chat list row: "HH:mm" today, "gestern", "vorgestern", "dd.MM." in
    // this year, else "dd.MM.yyyy".
    QString rowTime(const QDateTime &moment) const;
    // The day label above a message: "Heute", "Gestern", the weekday within the week around
    // today (later days included), else the long date.
    QString dayLabel(const QDateTime &moment) const;

private:
    QDate today() const;

    Clock m_clock;
};
