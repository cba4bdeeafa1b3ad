/*
 * Checks the voice-message bubble's player state against a FakeAudioPlayer whose made list records
 * each audio player created, with the URLs it loaded and the play, pause and seek calls it got.
 * The state parses the waveform JSON into levels and lays them out as bars through waveformBars.
 * Its first toggle or seek prepares one player, and it reports playing, progress and a time label
 * from formatMediaTime. Tests drive preparation in one of two ways: they hold loads and finish
 * them by hand, or they wait on the async toggle and seek calls.
 */
#include "fake_audio_player.h"
#include "utils/media_time.h"
#include "widgets/bubble/voice_message_player.h"
#include "widgets/bubble/waveform.h"

#include <QTest>

using Inputs = VoiceMessagePlayerState::Inputs;

namespace {

// The sourceChoice rows expect this web address to be loaded as given whenever no local path is
// set.
const QString web = QStringLiteral("https://media.example/v.m4a");

} // namespace

// The voice-message player: its levels, its bars, one preparation, playing, seeking, its label.
class TestVoicePlayer : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a waveform body that must yield no levels. An invalid QVariant means no body at
    // all; the other rows are text that is empty, not a list, not all numbers, or not complete
    // JSON.
    void unreadableLevelsGiveTheSlider_data()
    {
        QTest::addColumn<QVariant>("body");
        QTest::newRow("absent") << QVariant();
        QTest::newRow("empty list") << QVariant(QStringLiteral("[]"));
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("object") << QVariant(QStringLiteral("{}"));
        QTest::newRow("text element") << QVariant(QStringLiteral(R"(["a"])"));
        QTest::newRow("mixed") << QVariant(QStringLiteral(R"([0.5, "a"])"));
        QTest::newRow("no JSON") << QVariant(QStringLiteral("[0.5,"));
    }
    // Reading the body alone must not create an audio player: made stays empty, the state is not
    // initialized, and the label shows dashes because no duration is known.
    void unreadableLevelsGiveTheSlider()
    {
        QFETCH(QVariant, body);
        FakeAudioPlayer audio;
        const std::optional<QString> json = body.isValid() ? std::optional(body.toString()) : std::nullopt;
        VoiceMessagePlayerState player({.url = web, .waveformJson = json}, &audio);
        QVERIFY(player.levels().isEmpty());
        QVERIFY(!player.initialized());
        QCOMPARE(player.timeLabel(), QStringLiteral("--:--"));
        QVERIFY(audio.made.isEmpty());
    }

    // Levels are clamped into 0..1, so 1.7 becomes 1 and -1 becomes 0, while in-range values pass
    // through unchanged.
    void levelsAreClamped()
    {
        QCOMPARE(parseWaveform(QStringLiteral("[0, 0.42, 1.7, -1]")), (QList<double>{0, 0.42, 1, 0}));
    }

    // With a height of 28, a level of 0 still draws a bar of 28 * 0.05 = 1.4, centred on y 14. The
    // clamped 1.7 fills the whole 28.
    void barHeights()
    {
        // The second argument is the played fraction, and the last two are the view width and
        // height.
        const QList<WaveformBar> bars = waveformBars(parseWaveform(QStringLiteral("[0.0, 1.7]")), 0, 100, 28);
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0].rect.height(), 28 * 0.05);
        QCOMPARE(bars[0].rect.center().y(), 14.0);
        QCOMPARE(bars[1].rect.height(), 28.0);
    }

    // The gap drops from 1.5 to 1 above 60 bars, and the bar width is what the gaps leave, split
    // evenly: 60 bars in 300 give (300 - 59 * 1.5) / 60 = 3.5. The wide row shows a cap, since
    // (400 - 13.5) / 10 would be 38.65 but gives 6. The narrow row shows a floor, since (150 - 99)
    // / 100 = 0.51 gives 1.
    void barSpacing_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("barWidth");
        QTest::newRow("60 bars") << 60 << 300.0 << 1.5 << (300.0 - 59 * 1.5) / 60;
        QTest::newRow("61 bars") << 61 << 300.0 << 1.0 << (300.0 - 60) / 61;
        QTest::newRow("10 in a wide view") << 10 << 400.0 << 1.5 << 6.0;
        QTest::newRow("100 in a narrow view") << 100 << 150.0 << 1.0 << 1.0;
    }
    // At a played fraction of 0.5, the first bar is active and the last is not. The gap is
    // measured from one bar's right edge to the next bar's left edge.
    void barSpacing()
    {
        QFETCH(int, count);
        QFETCH(double, width);
        QFETCH(double, gap);
        QFETCH(double, barWidth);
        const QList<WaveformBar> bars = waveformBars(QList<double>(count, 0.5), 0.5, width, 28);
        QCOMPARE(bars.size(), count);
        QCOMPARE(bars[0].rect.width(), barWidth);
        QCOMPARE(bars[1].rect.left() - bars[0].rect.right(), gap);
        QVERIFY(bars[0].active);
        QVERIFY(!bars.last().active);
    }

    // Because of the width cap, ten bars span at most 10 * 6 + 9 * 1.5 = 73.5 and end before x 100
    // in a 400-wide view instead of stretching across it.
    void tenBarsEndBeforeTheEdge()
    {
        const QList<WaveformBar> bars = waveformBars(QList<double>(10, 0.5), 0, 400, 28);
        QVERIFY(bars.last().rect.right() < 100);
    }

    // Two toggles made while the load is held must share one player and one load, and the state
    // reports loading until finishLoad releases the load.
    void twoQuickPlaysMakeOnePlayer()
    {
        FakeAudioPlayer audio;
        audio.holdLoads = true;
        VoiceMessagePlayerState player({.url = web}, &audio);
        player.toggle();
        player.toggle();
        QVERIFY(player.loading());
        QCOMPARE(audio.made.size(), 1);
        audio.made.first()->finishLoad(true);
        // Initialization only arrives after events are processed, so the check retries rather than
        // testing once.
        QTRY_VERIFY(player.initialized());
        QCOMPARE(audio.made.size(), 1);
        QCOMPARE(audio.made.first()->loads.size(), 1);
        // Both presses ran after the one preparation: play, then pause (the second resumes
        // through the event queue).
        QTRY_COMPARE(audio.made.first()->calls, (QStringList{"play", "pause"}));
    }

    // A local path is loaded as a local-file URL in preference to the web URL. A file: URL given
    // as the web URL is loaded by no player, yet the state still ends up initialized.
    void sourceChoice_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<QList<QUrl>>("loads");
        QTest::newRow("local wins") << web << QStringLiteral("/tmp/v.m4a")
                                    << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/v.m4a"))};
        QTest::newRow("web") << web << QString() << QList<QUrl>{QUrl(web)};
        QTest::newRow("file: URL") << QStringLiteral("file:///etc/passwd") << QString() << QList<QUrl>{};
    }
    void sourceChoice()
    {
        QFETCH(QString, url);
        QFETCH(QString, localPath);
        QFETCH(QList<QUrl>, loads);
        FakeAudioPlayer audio;
        VoiceMessagePlayerState player(
            {.url = url, .localPath = localPath.isEmpty() ? std::nullopt : std::optional(localPath)}, &audio);
        // Waiting on the async toggle ensures preparation has finished before the loads of every
        // made player are gathered.
        QCoro::waitFor(player.toggleAsync());
        QList<QUrl> loaded;
        for (const auto &made : std::as_const(audio.made))
            loaded += made->loads;
        QCOMPARE(loaded, loads);
        QVERIFY(player.initialized());
    }

    // Seeking before any play prepares the player and seeks without starting playback: 0.25 of
    // 10000 ms gives seek:2500. While paused, the label shows the duration, 00:10, not the
    // position. A fraction of 7 is clamped to 1 and seeks to 10000.
    void seekBeforePlayLoadsWithoutPlaying()
    {
        FakeAudioPlayer audio;
        audio.duration = 10000;
        VoiceMessagePlayerState player({.url = web}, &audio);
        QCoro::waitFor(player.seekToFractionAsync(0.25));
        QCOMPARE(audio.made.first()->calls, QStringList{"seek:2500"});
        QVERIFY(!player.playing());
        QCOMPARE(player.progress(), 0.25);
        QCOMPARE(player.timeLabel(), QStringLiteral("00:10"));
        QCoro::waitFor(player.seekToFractionAsync(7));
        QCOMPARE(audio.made.first()->calls.last(), QStringLiteral("seek:10000"));
    }

    // Completion stops playback and resets progress to 0, and the label falls back to the 5000 ms
    // duration. The next toggle seeks to 0 before playing again, which gives the calls play,
    // seek:0, play.
    void afterTheEndPlayStartsAtZero()
    {
        FakeAudioPlayer audio;
        audio.duration = 5000;
        VoiceMessagePlayerState player({.url = web}, &audio);
        QCoro::waitFor(player.toggleAsync());
        QVERIFY(player.playing());
        audio.made.first()->complete();
        QVERIFY(!player.playing());
        QCOMPARE(player.progress(), 0.0);
        QCOMPARE(player.timeLabel(), QStringLiteral("00:05"));
        QCoro::waitFor(player.toggleAsync());
        QCOMPARE(audio.made.first()->calls, (QStringList{"play", "seek:0", "play"}));
    }

    // A failed load still ends preparation, so initialized turns true, but the label keeps its
    // dashes and a later toggle does not load a second time.
    void failedLoadKeepsTheDashes()
    {
        FakeAudioPlayer audio;
        audio.holdLoads = true;
        VoiceMessagePlayerState player({.url = web}, &audio);
        player.toggle();
        audio.made.first()->finishLoad(false);
        QTRY_VERIFY(player.initialized());
        QCOMPARE(player.timeLabel(), QStringLiteral("--:--"));
        QCoro::waitFor(player.toggleAsync());
        QCOMPARE(audio.made.first()->loads.size(), 1);
    }

    // Below an hour, the label reads mm:ss with two-digit minutes; from an hour on, it reads
    // h:mm:ss. Seconds are cut, not rounded, so 67900 ms is 67 s and reads 01:07.
    void mediaTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("42 s") << qint64(42000) << QStringLiteral("00:42");
        QTest::newRow("67 s") << qint64(67900) << QStringLiteral("01:07");
        QTest::newRow("3723 s") << qint64(3723000) << QStringLiteral("1:02:03");
    }
    void mediaTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatMediaTime(ms), text);
    }

    // A 3723000 ms duration passes an hour, so after a seek to 0 the label shows 1:02:03 in the
    // hour form.
    void labelReadsHoursFromOneHourOn()
    {
        FakeAudioPlayer audio;
        audio.duration = 3723000;
        VoiceMessagePlayerState player({.url = web}, &audio);
        QCoro::waitFor(player.seekToFractionAsync(0));
        QCOMPARE(player.timeLabel(), QStringLiteral("1:02:03"));
    }
};

// QTEST_MAIN, unlike QTEST_GUILESS_MAIN, creates a GUI-capable application object before running
// the slots.
QTEST_MAIN(TestVoicePlayer)
#include "tst_voice_player.moc"
