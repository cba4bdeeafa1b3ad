/*
 * Checks that recordingElapsedText turns a count of seconds into minutes and seconds split by a
 * colon, each padded to at least two digits, using one table of rows that a single comparison runs
 * through.
 */
#include "utils/recording_elapsed.h"

#include <QTest>

// The running time beside a recording's waveform.
class TestRecordingElapsed : public QObject
{
    Q_OBJECT

private slots:
    void minutesAndSecondsWithTwoDigitsAtLeast_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << QStringLiteral("00:00");
        QTest::newRow("five seconds") << 5 << QStringLiteral("00:05");
        QTest::newRow("a minute") << 60 << QStringLiteral("01:00");
        QTest::newRow("last two-digit") << 59 * 60 + 59 << QStringLiteral("59:59");
        // 3600 seconds reads 60:00 rather than 1:00:00, because minutes keep counting with no hour
        // field and may grow past two digits.
        QTest::newRow("an hour goes on in minutes") << 3600 << QStringLiteral("60:00");
        QTest::newRow("three-digit minutes") << 100 * 60 << QStringLiteral("100:00");
    }
    void minutesAndSecondsWithTwoDigitsAtLeast()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(recordingElapsedText(seconds), text);
    }
};

QTEST_GUILESS_MAIN(TestRecordingElapsed)
#include "tst_recording_elapsed.moc"
