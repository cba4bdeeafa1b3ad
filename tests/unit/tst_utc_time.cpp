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

        QTest::newRow("microseconds round-trip")
            << u"2024-05-01T12:00:00.123456Z"_qs << u"2024-05-01T12:00:00.123456Z"_qs;
        QTest::newRow("trailing zeros of micros go")
            << u"2024-05-01T12:00:00.123000Z"_qs << u"2024-05-01T12:00:00.123Z"_qs;
        QTest::newRow("one micro") << u"2024-05-01T12:00:00.000001Z"_qs << u"2024-05-01T12:00:00.000001Z"_qs;
        QTest::newRow("no fraction") << u"2024-05-01T12:00:00Z"_qs << u"2024-05-01T12:00:00.000Z"_qs;
        QTest::newRow("short fraction") << u"2024-05-01T12:00:00.5Z"_qs << u"2024-05-01T12:00:00.500Z"_qs;
        QTest::newRow("digits past six dropped")
            << u"2024-05-01T12:00:00.1234569Z"_qs << u"2024-05-01T12:00:00.123456Z"_qs;
        QTest::newRow("comma fraction") << u"2024-05-01T12:00:00,25Z"_qs << u"2024-05-01T12:00:00.250Z"_qs;
        QTest::newRow("no zone is UTC") << u"2024-05-01T12:00:00"_qs << u"2024-05-01T12:00:00.000Z"_qs;
        QTest::newRow("blank separator")
            << u"2024-05-01 12:00:00.654321"_qs << u"2024-05-01T12:00:00.654321Z"_qs;
        QTest::newRow("offset hh:mm") << u"2024-05-01T12:00:00+02:00"_qs << u"2024-05-01T10:00:00.000Z"_qs;
        QTest::newRow("offset hhmm") << u"2024-05-01T12:00:00+0530"_qs << u"2024-05-01T06:30:00.000Z"_qs;
        QTest::newRow("offset hh") << u"2024-05-01T12:00:00-03"_qs << u"2024-05-01T15:00:00.000Z"_qs;
        QTest::newRow("fraction then negative offset")
            << u"2024-05-01T12:00:00.123456-02:30"_qs << u"2024-05-01T14:30:00.123456Z"_qs;
        QTest::newRow("blank before zone")
            << u"2024-05-01 12:00:00 +01:00"_qs << u"2024-05-01T11:00:00.000Z"_qs;
        QTest::newRow("offset crosses the day")
            << u"2024-01-01T00:30:00+01:00"_qs << u"2023-12-31T23:30:00.000Z"_qs;
        QTest::newRow("without seconds") << u"2024-05-01T12:30Z"_qs << u"2024-05-01T12:30:00.000Z"_qs;
        QTest::newRow("leap day") << u"2024-02-29T00:00:00Z"_qs << u"2024-02-29T00:00:00.000Z"_qs;
        QTest::newRow("before the epoch")
            << u"1969-12-31T23:59:59.999999Z"_qs << u"1969-12-31T23:59:59.999999Z"_qs;
        QTest::newRow("lower-case z") << u"2024-05-01T12:00:00z"_qs << u"2024-05-01T12:00:00.000Z"_qs;
    }

    void readsAndWrites()
    {
        QFETCH(QString, text);
        const std::optional<UtcTime> time = UtcTime::parse(text);
        QVERIFY(time);
        QTEST(time->toIsoString(), "iso");
        QCOMPARE(UtcTime::parse(time->toIsoString()), time);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QString();
        QTest::newRow("words") << u"gestern Abend"_qs;
        QTest::newRow("no such day") << u"2024-02-30T12:00:00Z"_qs;
        QTest::newRow("hour 25") << u"2024-05-01T25:00:00Z"_qs;
        QTest::newRow("second 60") << u"2024-05-01T12:00:60Z"_qs;
        QTest::newRow("offset 24 hours") << u"2024-05-01T12:00:00+24:00"_qs;
        QTest::newRow("trailing junk") << u"2024-05-01T12:00:00Zjunk"_qs;
        QTest::newRow("zone appended to an offset") << u"2024-05-01T12:00:00-02:00Z"_qs;
        QTest::newRow("empty fraction") << u"2024-05-01T12:00:00.Z"_qs;
        QTest::newRow("other digits") << u"２０２４-05-01T12:00:00Z"_qs;
        QTest::newRow("year zero") << u"0000-01-01T00:00:00Z"_qs;
    }

    void refuses()
    {
        QFETCH(QString, text);
        QVERIFY(!UtcTime::parse(text));
    }

    void agreesWithQDateTime()
    {
        const std::optional<UtcTime> time = UtcTime::parse(u"2024-05-01T12:34:56.789654+02:00");
        const QDateTime expected =
            QDateTime::fromString(u"2024-05-01T12:34:56.789+02:00"_qs, Qt::ISODateWithMs);
        QCOMPARE(time->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(time->toLocalTime(), expected.toLocalTime());
        QCOMPARE(time->toLocalTime().timeSpec(), Qt::LocalTime);
        QCOMPARE(UtcTime::fromMSecsSinceEpoch(expected.toMSecsSinceEpoch()).toIsoString(),
                 u"2024-05-01T10:34:56.789Z"_qs);
        // Milliseconds round down, also before the epoch.
        QCOMPARE(UtcTime::fromMicrosecondsSinceEpoch(-1).toMSecsSinceEpoch(), -1);
    }

    void withoutZoneAsLocalTime()
    {
        const std::optional<UtcTime> time =
            UtcTime::parse(u"2024-05-01T20:15:00.250", UtcTime::MissingZone::LocalTime);
        QCOMPARE(time->toLocalTime(), QDateTime(QDate(2024, 5, 1), QTime(20, 15, 0, 250), Qt::LocalTime));
        // A zone always wins.
        QCOMPARE(UtcTime::parse(u"2024-05-01T20:15:00Z", UtcTime::MissingZone::LocalTime)->toIsoString(),
                 u"2024-05-01T20:15:00.000Z"_qs);
    }

    void ordersByInstant()
    {
        const UtcTime earlier = *UtcTime::parse(u"2024-05-01T12:00:00.000001Z");
        const UtcTime later = *UtcTime::parse(u"2024-05-01T12:00:00.000002Z");
        QVERIFY(earlier < later);
        QCOMPARE(*UtcTime::parse(u"2024-05-01T14:00:00+02:00"), *UtcTime::parse(u"2024-05-01T12:00:00Z"));
    }

    void nowIsNow()
    {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const UtcTime now = UtcTime::now();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(before <= now.toMSecsSinceEpoch() && now.toMSecsSinceEpoch() <= after);
    }

    void extremesDoNotWrap()
    {
        const UtcTime far = UtcTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max());
        QCOMPARE(far.microsecondsSinceEpoch(), std::numeric_limits<qint64>::max());
        QVERIFY(
            !UtcTime::fromMicrosecondsSinceEpoch(std::numeric_limits<qint64>::min()).toIsoString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUtcTime)
#include "tst_utc_time.moc"
