/*
 * Checks UtcTime, a microsecond-precision UTC instant. The tests cover parsing of ISO-like text
 * with various separators, fractions and offsets, and rejection of malformed text. They also cover
 * writing back in ISO form with a Z, conversion to and from milliseconds and QDateTime, ordering,
 * and behaviour at the qint64 limits.
 */
#include "utils/utc_time.h"

#include <QTest>

class TestUtcTime : public QObject
{
    Q_OBJECT
private slots:
    void readsAndWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("iso");

        // The writer uses six fraction digits only when there is a sub-millisecond part: .123456
        // stays, .123000 becomes .123, and no fraction becomes .000.
        QTest::newRow("microseconds round-trip")
            << QStringLiteral("2024-05-01T12:00:00.123456Z") << QStringLiteral("2024-05-01T12:00:00.123456Z");
        QTest::newRow("trailing zeros of micros go")
            << QStringLiteral("2024-05-01T12:00:00.123000Z") << QStringLiteral("2024-05-01T12:00:00.123Z");
        QTest::newRow("one micro") << QStringLiteral("2024-05-01T12:00:00.000001Z")
                                   << QStringLiteral("2024-05-01T12:00:00.000001Z");
        QTest::newRow("no fraction") << QStringLiteral("2024-05-01T12:00:00Z")
                                     << QStringLiteral("2024-05-01T12:00:00.000Z");
        QTest::newRow("short fraction")
            << QStringLiteral("2024-05-01T12:00:00.5Z") << QStringLiteral("2024-05-01T12:00:00.500Z");
        // Digits past the sixth are cut off, not rounded: .1234569 gives .123456, not .123457.
        QTest::newRow("digits past six dropped") << QStringLiteral("2024-05-01T12:00:00.1234569Z")
                                                 << QStringLiteral("2024-05-01T12:00:00.123456Z");
        // A comma is accepted as the decimal separator.
        QTest::newRow("comma fraction")
            << QStringLiteral("2024-05-01T12:00:00,25Z") << QStringLiteral("2024-05-01T12:00:00.250Z");
        // By default text without a zone is read as UTC; withoutZoneAsLocalTime covers the other
        // choice.
        QTest::newRow("no zone is UTC")
            << QStringLiteral("2024-05-01T12:00:00") << QStringLiteral("2024-05-01T12:00:00.000Z");
        QTest::newRow("blank separator")
            << QStringLiteral("2024-05-01 12:00:00.654321") << QStringLiteral("2024-05-01T12:00:00.654321Z");
        // Offsets are subtracted to reach UTC: 12:00+02:00 is 10:00Z, 12:00-03 is 15:00Z and
        // 12:00-02:30 is 14:30Z.
        QTest::newRow("offset hh:mm")
            << QStringLiteral("2024-05-01T12:00:00+02:00") << QStringLiteral("2024-05-01T10:00:00.000Z");
        QTest::newRow("offset hhmm") << QStringLiteral("2024-05-01T12:00:00+0530")
                                     << QStringLiteral("2024-05-01T06:30:00.000Z");
        QTest::newRow("offset hh") << QStringLiteral("2024-05-01T12:00:00-03")
                                   << QStringLiteral("2024-05-01T15:00:00.000Z");
        QTest::newRow("fraction then negative offset") << QStringLiteral("2024-05-01T12:00:00.123456-02:30")
                                                       << QStringLiteral("2024-05-01T14:30:00.123456Z");
        QTest::newRow("blank before zone")
            << QStringLiteral("2024-05-01 12:00:00 +01:00") << QStringLiteral("2024-05-01T11:00:00.000Z");
        // Subtracting the hour from 00:30 on the first of January moves the date back into the
        // previous year.
        QTest::newRow("offset crosses the day")
            << QStringLiteral("2024-01-01T00:30:00+01:00") << QStringLiteral("2023-12-31T23:30:00.000Z");
        QTest::newRow("without seconds")
            << QStringLiteral("2024-05-01T12:30Z") << QStringLiteral("2024-05-01T12:30:00.000Z");
        QTest::newRow("leap day") << QStringLiteral("2024-02-29T00:00:00Z")
                                  << QStringLiteral("2024-02-29T00:00:00.000Z");
        // Instants before 1970 keep all six fraction digits.
        QTest::newRow("before the epoch")
            << QStringLiteral("1969-12-31T23:59:59.999999Z") << QStringLiteral("1969-12-31T23:59:59.999999Z");
        QTest::newRow("lower-case z")
            << QStringLiteral("2024-05-01T12:00:00z") << QStringLiteral("2024-05-01T12:00:00.000Z");
    }

    void readsAndWrites()
    {
        QFETCH(QString, text);
        const std::optional<UtcTime> time = UtcTime::parse(text);
        QVERIFY(time);
        QTEST(time->toIsoString(), "iso");
        // Parsing the written form gives the same instant back, for every row.
        QCOMPARE(UtcTime::parse(time->toIsoString()), time);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QString();
        QTest::newRow("words") << QStringLiteral("gestern Abend");
        // Each field is range-checked: February 30, hour 25 and second 60 all fail, so leap
        // seconds are not accepted.
        QTest::newRow("no such day") << QStringLiteral("2024-02-30T12:00:00Z");
        QTest::newRow("hour 25") << QStringLiteral("2024-05-01T25:00:00Z");
        QTest::newRow("second 60") << QStringLiteral("2024-05-01T12:00:60Z");
        // An offset of a full 24 hours is out of range.
        QTest::newRow("offset 24 hours") << QStringLiteral("2024-05-01T12:00:00+24:00");
        QTest::newRow("trailing junk") << QStringLiteral("2024-05-01T12:00:00Zjunk");
        // A Z after an explicit offset is refused, like any other trailing text.
        QTest::newRow("zone appended to an offset") << QStringLiteral("2024-05-01T12:00:00-02:00Z");
        QTest::newRow("empty fraction") << QStringLiteral("2024-05-01T12:00:00.Z");
        // Only ASCII digits count; full-width digits are refused.
        QTest::newRow("other digits") << QStringLiteral("２０２４-05-01T12:00:00Z");
        // Year 0000 is refused.
        QTest::newRow("year zero") << QStringLiteral("0000-01-01T00:00:00Z");
    }

    void refuses()
    {
        QFETCH(QString, text);
        QVERIFY(!UtcTime::parse(text));
    }

    void agreesWithQDateTime()
    {
        // The QDateTime reference carries only .789, so toMSecsSinceEpoch is expected to drop the
        // extra microseconds 654.
        const std::optional<UtcTime> time = UtcTime::parse(u"2024-05-01T12:34:56.789654+02:00");
        const QDateTime expected =
            QDateTime::fromString(QStringLiteral("2024-05-01T12:34:56.789+02:00"), Qt::ISODateWithMs);
        QCOMPARE(time->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(time->toLocalTime(), expected.toLocalTime());
        QCOMPARE(time->toLocalTime().timeSpec(), Qt::LocalTime);
        // A value built from milliseconds has no sub-millisecond part, so it is written with three
        // fraction digits.
        QCOMPARE(UtcTime::fromMSecsSinceEpoch(expected.toMSecsSinceEpoch()).toIsoString(),
                 QStringLiteral("2024-05-01T10:34:56.789Z"));
        // Milliseconds round down, also before the epoch.
        QCOMPARE(UtcTime::fromMicrosecondsSinceEpoch(-1).toMSecsSinceEpoch(), -1);
    }

    void withoutZoneAsLocalTime()
    {
        // MissingZone::LocalTime reads zone-less text as local wall time, so toLocalTime gives
        // back 20:15:00.250 whatever the machine's zone.
        const std::optional<UtcTime> time =
            UtcTime::parse(u"2024-05-01T20:15:00.250", UtcTime::MissingZone::LocalTime);
        QCOMPARE(time->toLocalTime(), QDateTime(QDate(2024, 5, 1), QTime(20, 15, 0, 250), Qt::LocalTime));
        // A zone always wins.
        QCOMPARE(UtcTime::parse(u"2024-05-01T20:15:00Z", UtcTime::MissingZone::LocalTime)->toIsoString(),
                 QStringLiteral("2024-05-01T20:15:00.000Z"));
    }

    void ordersByInstant()
    {
        // The two times are one microsecond apart and still compare in order, which millisecond
        // values could not tell apart.
        const UtcTime earlier = *UtcTime::parse(u"2024-05-01T12:00:00.000001Z");
        const UtcTime later = *UtcTime::parse(u"2024-05-01T12:00:00.000002Z");
        QVERIFY(earlier < later);
        // Equality compares instants, not the written offsets.
        QCOMPARE(*UtcTime::parse(u"2024-05-01T14:00:00+02:00"), *UtcTime::parse(u"2024-05-01T12:00:00Z"));
    }

    void nowIsNow()
    {
        // now() must fall between two millisecond readings taken around it.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const UtcTime now = UtcTime::now();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(before <= now.toMSecsSinceEpoch() && now.toMSecsSinceEpoch() <= after);
    }

    void extremesDoNotWrap()
    {
        // The largest qint64 in milliseconds times 1000 would overflow, so the conversion is
        // expected to stop at the largest microsecond value instead.
        const UtcTime far = UtcTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max());
        QCOMPARE(far.microsecondsSinceEpoch(), std::numeric_limits<qint64>::max());
        // The smallest microsecond value still formats to some text.
        QVERIFY(
            !UtcTime::fromMicrosecondsSinceEpoch(std::numeric_limits<qint64>::min()).toIsoString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUtcTime)
#include "tst_utc_time.moc"
