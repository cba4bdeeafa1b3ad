/*
 * Checks EventDays::split, which divides a page's events into upcoming and past around a given
 * day, against a fixed today. eventOn builds each event from a short span code and uses that code
 * as the id, so each case compares plain lists of ids. The table covers sorting of each part and
 * where undated and multi-day events go, and a separate case checks the cap on past events.
 */
#include "models/event.h"
#include "utils/event_days.h"

#include <QTest>

namespace {

// A fixed day keeps every case independent of the clock.
const QDate today(2030, 6, 10);

// "d+3" starts three days after today, "d-1..d+1" runs from yesterday to tomorrow, "-" has no date.
Event eventOn(const QString &span)
{
    Event event;
    event.id = span;
    if (span == QLatin1String("-"))
        return event;
    // mid(1) drops the leading d and toInt reads the signed rest: "d-1" gives -1 and "d+3" gives
    // 3.
    const QStringList days = span.split(QStringLiteral(".."));
    const auto dateOf = [](const QString &day) {
        // The date goes through an ISO string and EventDate::parse, the same path parsed event
        // data takes.
        return EventDate::parse(today.addDays(day.mid(1).toInt()).toString(Qt::ISODate));
    };
    event.date = dateOf(days.first());
    if (days.size() > 1)
        event.endDate = dateOf(days.last());
    return event;
}

QStringList idsOf(const QList<Event> &events)
{
    QStringList ids;
    for (const Event &event : events)
        ids.append(event.id);
    return ids;
}

} // namespace

// The split of a page's events at today: upcoming oldest first, past newest first with the
// undated last, at most 30 past ones.
class TestEventDays : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void pastIsCutAfterThirtyDatedFirst();
};

void TestEventDays::split_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("upcoming");
    QTest::addColumn<QStringList>("past");

    QTest::newRow("none") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("upcoming oldest first, today included")
        << QStringList{"d+8", "d+0", "d+3"} << QStringList{"d+0", "d+3", "d+8"} << QStringList{};
    QTest::newRow("past newest first")
        << QStringList{"d-40", "d-1", "d-12"} << QStringList{} << QStringList{"d-1", "d-12", "d-40"};
    QTest::newRow("undated after the dated past, in their order")
        << QStringList{"-", "d+1", "d-3"} << QStringList{"d+1"} << QStringList{"d-3", "-"};
    // Starting yesterday puts an event in the past even though it ends tomorrow.
    QTest::newRow("started yesterday, ends tomorrow: past")
        << QStringList{"d-1..d+1", "d+2"} << QStringList{"d+2"} << QStringList{"d-1..d+1"};
}

void TestEventDays::split()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, upcoming);
    QFETCH(QStringList, past);
    QList<Event> records;
    for (const QString &span : events)
        records.append(eventOn(span));

    const EventDays::Split<Event> parts = EventDays::split(records, today);
    QCOMPARE(idsOf(parts.upcoming), upcoming);
    QCOMPARE(idsOf(parts.past), past);
}

void TestEventDays::pastIsCutAfterThirtyDatedFirst()
{
    // Two undated events and 35 dated past ones: the cap keeps the 30 newest dated, d-1 through
    // d-30, so both undated ones and d-31 to d-35 are cut.
    QList<Event> records{eventOn(QStringLiteral("-")), eventOn(QStringLiteral("-"))};
    for (int day = 1; day <= 35; ++day)
        records.append(eventOn(QStringLiteral("d-%1").arg(day)));

    const QList<Event> past = EventDays::split(records, today).past;
    QCOMPARE(past.size(), EventDays::shownPastEvents);
    QCOMPARE(past.first().id, QStringLiteral("d-1"));
    QCOMPARE(past.last().id, QStringLiteral("d-30"));
}

QTEST_GUILESS_MAIN(TestEventDays)
#include "tst_event_days.moc"
