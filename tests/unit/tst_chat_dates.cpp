/*
 * Tests ChatDates with the process time zone set to Europe/Berlin. It counts calendar days between
 * a fixed "now" and a moment, including across the 23-hour and 25-hour days of the clock changes,
 * and checks the boundary of the current year. It also checks the German time and date texts and
 * the day label, which moves from "Heute" and "Gestern" to weekday names and then to a long date.
 * Each ChatDates gets its "now" from a lambda that returns a fixed instant.
 */
#include "utils/chat_dates.h"

#include <QTest>

#include <ctime>

namespace {

QDateTime utc(const char *iso)
{
    // With Qt::ISODate, the trailing "Z" makes every parsed moment a UTC time.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

// Calendar days and the chat's time and date texts, in Berlin's local time with its two clock
// changes of 2024 (31 March, 02:00 to 03:00; 27 October, 03:00 to 02:00).
class TestChatDates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // TZ is set and tzset() called before any test, so every conversion to local time uses
        // Berlin.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void daysAgo_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<qint64>("days");

        // 31 March has 23 hours, 27 October 25.
        QTest::newRow("spring day: 00:30 and 23:30 are today")
            << utc("2024-03-31T21:30:00Z") << utc("2024-03-30T23:30:00Z") << qint64(0);
        // Now is 00:30 on 1 April, and 00:30 on 31 March is only 23 hours back but one calendar
        // day.
        QTest::newRow("after spring: 23 hours back is yesterday")
            << utc("2024-03-31T22:30:00Z") << utc("2024-03-30T23:30:00Z") << qint64(1);
        // 11:00Z on 30 March is 12:00 local that day, two calendar days back.
        QTest::newRow("after spring: the day before yesterday")
            << utc("2024-03-31T22:30:00Z") << utc("2024-03-30T11:00:00Z") << qint64(2);
        // 00:05 CEST and 23:50 CET on 27 October lie nearly 25 hours apart and are still the same
        // day.
        QTest::newRow("autumn day: 00:05 and 23:50 are today")
            << utc("2024-10-27T22:50:00Z") << utc("2024-10-26T22:05:00Z") << qint64(0);
        // Now is 00:10 CET on 28 October and the moment 00:10 CEST on 27 October, 25 hours back.
        QTest::newRow("after autumn: 25 hours back is yesterday")
            << utc("2024-10-27T23:10:00Z") << utc("2024-10-26T22:10:00Z") << qint64(1);
        QTest::newRow("after autumn: the day before yesterday")
            << utc("2024-10-27T23:10:00Z") << utc("2024-10-25T22:30:00Z") << qint64(2);
        // In summer (UTC+2), 22:01Z is 00:01 on 11 June and 21:59Z is 23:59 on 10 June, so two
        // minutes make a day.
        QTest::newRow("one minute before midnight is yesterday")
            << utc("2024-06-10T22:01:00Z") << utc("2024-06-10T21:59:00Z") << qint64(1);
        QTest::newRow("a later day counts negative")
            << utc("2024-06-10T10:00:00Z") << utc("2024-06-11T10:00:00Z") << qint64(-1);
    }

    void daysAgo()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, moment);
        QFETCH(qint64, days);

        // The lambda captures the row's "now", so each row's clock stays fixed.
        const ChatDates dates([now] { return now; });
        QCOMPARE(dates.daysAgo(moment), days);
        // The same moment given in local time counts alike.
        QCOMPARE(dates.daysAgo(moment.toLocalTime()), days);
    }

    void currentYear_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<bool>("inYear");

        // Now: 00:30 on New Year's Day 2025, local.
        QTest::newRow("local midnight of the new year") << utc("2024-12-31T23:00:00Z") << true;
        // 22:59Z is 23:59 on 31 December 2024, still the old year.
        QTest::newRow("a minute before") << utc("2024-12-31T22:59:00Z") << false;
    }

    void currentYear()
    {
        QFETCH(QDateTime, moment);
        QFETCH(bool, inYear);

        const ChatDates dates([] { return utc("2024-12-31T23:30:00Z"); });
        QCOMPARE(dates.inCurrentYear(moment), inYear);
    }

    void texts_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("dayMonth");
        QTest::addColumn<QString>("dayMonthYear");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("longDate");

        // 08:05Z is 09:05 CET. The numeric dates are zero-padded, but the long date is not.
        QTest::newRow("winter time, padded") << utc("2024-03-05T08:05:00Z") << "09:05"
                                             << "05.03."
                                             << "05.03.2024"
                                             << "Dienstag" << QString::fromUtf8("5. März 2024");
        QTest::newRow("summer time") << utc("2024-07-21T21:30:00Z") << "23:30"
                                     << "21.07."
                                     << "21.07.2024"
                                     << "Sonntag"
                                     << "21. Juli 2024";
        // 23:15Z on New Year's Eve is 00:15 on 1 January 2025, so every text shows the new day and
        // year.
        QTest::newRow("late evening in UTC is the next day here") << utc("2024-12-31T23:15:00Z") << "00:15"
                                                                  << "01.01."
                                                                  << "01.01.2025"
                                                                  << "Mittwoch"
                                                                  << "1. Januar 2025";
        // The clock goes back at 01:00Z, so 01:30Z is the second 02:30 of that night, now in CET.
        QTest::newRow("the repeated hour of autumn, second time") << utc("2024-10-27T01:30:00Z") << "02:30"
                                                                  << "27.10."
                                                                  << "27.10.2024"
                                                                  << "Sonntag"
                                                                  << "27. Oktober 2024";
    }

    void texts()
    {
        QFETCH(QDateTime, moment);

        // These texts are static and need no clock.
        QTEST(ChatDates::time(moment), "time");
        QTEST(ChatDates::dayMonth(moment), "dayMonth");
        QTEST(ChatDates::dayMonthYear(moment), "dayMonthYear");
        QTEST(ChatDates::weekday(moment), "weekday");
        QTEST(ChatDates::longDate(moment), "longDate");
    }

    void dayLabel_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("label");

        // Now: Wednesday 13 March 2024, 12:00 local.
        QTest::newRow("earlier today") << utc("2024-03-12T23:10:00Z") << "Heute";
        QTest::newRow("late yesterday") << utc("2024-03-12T22:50:00Z") << "Gestern";
        // Days two to six back show the weekday name; from seven days on, the long date is shown.
        QTest::newRow("three days before") << utc("2024-03-10T10:00:00Z") << "Sonntag";
        QTest::newRow("six days before") << utc("2024-03-07T10:00:00Z") << "Donnerstag";
        QTest::newRow("seven days before")
            << utc("2024-03-06T10:00:00Z") << QString::fromUtf8("6. März 2024");
        QTest::newRow("eight days before")
            << utc("2024-03-05T10:00:00Z") << QString::fromUtf8("5. März 2024");
        // Days ahead also show their weekday name.
        QTest::newRow("tomorrow") << utc("2024-03-14T10:00:00Z") << "Donnerstag";
        QTest::newRow("two days ahead") << utc("2024-03-15T10:00:00Z") << "Freitag";
        QTest::newRow("a year earlier") << utc("2023-03-13T10:00:00Z") << QString::fromUtf8("13. März 2023");
    }

    void dayLabel()
    {
        QFETCH(QDateTime, moment);

        // 11:00Z is 12:00 CET on Wednesday 13 March 2024.
        const ChatDates dates([] { return utc("2024-03-13T11:00:00Z"); });
        QTEST(dates.dayLabel(moment), "label");
    }
};

QTEST_GUILESS_MAIN(TestChatDates)
#include "tst_chat_dates.moc"
