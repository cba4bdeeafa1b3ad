/*
 * Checks two functions. voiceWaveformBody writes a recording's levels as a JSON list, and
 * liveWaveformBars lays out the newest levels as rectangles while recording runs. The body holds
 * at most a hundred values, each rounded half away from zero to two decimals and always written
 * with a decimal point. Longer recordings shrink to means over ranges whose ends may share a
 * level. Live bars have a fixed width and pitch, start at x 0, keep only as many of the newest
 * levels as whole pitches fit, and have a minimum height.
 */
#include "utils/voice_waveform_body.h"
#include "widgets/live_waveform.h"

#include <QTest>

// A recording's levels as the body of its voice message, and as the live bars while it runs.
class TestVoiceWaveform : public QObject
{
    Q_OBJECT

private slots:
    // 0.125 becomes 0.13 and 0.375 becomes 0.38, so halves round away from zero rather than to
    // even. Trailing zeros are dropped, but one digit always stays after the point, as in 0.0 and
    // 1.0.
    void bodyWritesEachLevelWithTwoDecimalsAtMost_data()
    {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<QString>("body");
        QTest::newRow("nothing measured") << QList<double>{} << QStringLiteral("[]");
        QTest::newRow("whole values keep a decimal point")
            << QList<double>{0.0, 0.5, 1.0} << QStringLiteral("[0.0,0.5,1.0]");
        QTest::newRow("halves away from zero")
            << QList<double>{0.125, 0.375, 0.0625} << QStringLiteral("[0.13,0.38,0.06]");
        QTest::newRow("leading zero of the hundredths")
            << QList<double>{0.07, 0.1, 1.0 / 3} << QStringLiteral("[0.07,0.1,0.33]");
        QTest::newRow("near one rounds up to one") << QList<double>{0.999} << QStringLiteral("[1.0]");
    }
    void bodyWritesEachLevelWithTwoDecimalsAtMost()
    {
        QFETCH(QList<double>, levels);
        QFETCH(QString, body);
        QCOMPARE(voiceWaveformBody(levels), body);
    }

    // Up to a hundred levels are written as they are. Beyond that, the body still holds exactly a
    // hundred values, and a constant 0.4 stays 0.4 at both ends.
    void bodyHoldsAtMostAHundredLevels_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("written");
        QTest::newRow("five seconds") << 50 << 50;
        QTest::newRow("exactly a hundred") << 100 << 100;
        QTest::newRow("one more") << 101 << 100;
        QTest::newRow("thirty-five seconds") << 350 << 100;
    }
    void bodyHoldsAtMostAHundredLevels()
    {
        QFETCH(int, count);
        QFETCH(int, written);
        const QString body = voiceWaveformBody(QList<double>(count, 0.4));
        // The number of commas plus one is the number of values written.
        QCOMPARE(body.count(QLatin1Char(',')) + 1, written);
        QVERIFY(body.startsWith(QLatin1StringView("[0.4,")));
        QVERIFY(body.endsWith(QLatin1StringView(",0.4]")));
    }

    // Value i is the mean of the levels touched by the range from i * n / 100 to (i + 1) * n /
    // 100. In the rising row, value 2 spans 3 to 4.5, which touches levels 3 and 4, and the mean
    // of 0.06 and 0.08 is 0.07.
    void longRecordingsBecomeMeansOverOverlappingRanges_data()
    {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<QString>("start");
        // 101 levels: ranges of 1.01, so value 0 covers levels 0 and 1, value 1 levels 1 and 2.
        QList<double> sharedLevel(101, 0.0);
        // Only level 1 is loud, so the first two values each average it with a silent neighbour to
        // 0.5. The third value covers levels 2 and 3 and is 0.0.
        sharedLevel[1] = 1.0;
        QTest::newRow("a level shared by two ranges") << sharedLevel << QStringLiteral("[0.5,0.5,0.0,");
        // 200 levels: ranges of exactly 2, none shared.
        QList<double> pairs;
        for (int i = 0; i < 100; ++i)
            pairs << 0.1 << 0.2;
        QTest::newRow("disjoint pairs") << pairs << QStringLiteral("[0.15,0.15,");
        // 150 levels: ranges of 1.5; value 1 covers levels 1 and 2.
        QList<double> rising;
        for (int i = 0; i < 150; ++i)
            rising << double(i) * 0.02;
        QTest::newRow("rising") << rising << QStringLiteral("[0.01,0.03,0.07,0.09,");
    }
    void longRecordingsBecomeMeansOverOverlappingRanges()
    {
        QFETCH(QList<double>, levels);
        QFETCH(QString, start);
        const QString body = voiceWaveformBody(levels);
        // On failure, the first sixty characters of the body are printed.
        QVERIFY2(body.startsWith(start), qPrintable(body.left(60)));
    }

    // Bars are 2.5 wide on a pitch of 4, as 0, 4, 8 shows. The bar count is the width divided by
    // 4, rounded down, so 40 and 41.9 both give 10 bars with the last at x 36. A width of 3.9
    // gives none, even though one 2.5 bar would fit.
    void liveBarsShowTheNewestLevelsThatFit_data()
    {
        QTest::addColumn<int>("levelCount");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("bars");
        QTest::addColumn<double>("lastX");
        QTest::newRow("growing from the left") << 3 << 40.0 << 3 << 8.0;
        QTest::newRow("full: the newest at the right") << 25 << 40.0 << 10 << 36.0;
        QTest::newRow("a part bar's room is no room") << 25 << 41.9 << 10 << 36.0;
        QTest::newRow("narrower than one bar") << 5 << 3.9 << 0 << 0.0;
    }
    void liveBarsShowTheNewestLevelsThatFit()
    {
        QFETCH(int, levelCount);
        QFETCH(double, width);
        QFETCH(int, bars);
        QFETCH(double, lastX);
        QList<double> levels;
        for (int i = 0; i < levelCount; ++i)
            levels << double(i) / levelCount;
        const QList<QRectF> drawn = liveWaveformBars(levels, width, 20);
        QCOMPARE(drawn.size(), bars);
        if (bars == 0)
            return;
        QCOMPARE(drawn.first().x(), 0.0);
        QCOMPARE(drawn.last().x(), lastX);
        QCOMPARE(drawn.last().width(), 2.5);
        // The newest level is the last bar.
        QCOMPARE(drawn.last().height(), std::max(levels.last(), 0.05) * 20);
    }

    // Height is the level clamped to 0.05..1 times the view height, centred vertically. With a
    // height of 20, 0.5 gives a bar of 10 at top 5, silence a bar of 1 at top 9.5, and 3.0 clamps
    // to the full 20 at top 0.
    void liveBarsAreCentredWithAMinimumHeight_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("height");
        QTest::newRow("silence is the smallest bar") << 0.0 << 9.5 << 1.0;
        QTest::newRow("half") << 0.5 << 5.0 << 10.0;
        QTest::newRow("full") << 1.0 << 0.0 << 20.0;
        QTest::newRow("beyond full") << 3.0 << 0.0 << 20.0;
    }
    void liveBarsAreCentredWithAMinimumHeight()
    {
        QFETCH(double, level);
        QFETCH(double, top);
        QFETCH(double, height);
        const QList<QRectF> drawn = liveWaveformBars({level}, 100, 20);
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(drawn.first().top(), top);
        QCOMPARE(drawn.first().height(), height);
    }
};

// These checks only compute strings and rectangles, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestVoiceWaveform)
#include "tst_voice_waveform.moc"
