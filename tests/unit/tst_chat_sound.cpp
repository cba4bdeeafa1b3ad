/*
 * Checks the chat sound service against a recording sound backend, an in-memory preference store
 * and a hand-driven timer that stops the eraser loop. Log lines such as "1 load <asset>" or "3
 * play" begin with the player number, so tests can tell which pooled player did what. Each test
 * builds a fresh Fixture, drives the service through clicks, question sounds, message sounds,
 * deletions, preloading and the on/off switch, then compares the log. Setting holdLoads keeps
 * loads pending until releaseLoads, so tests can switch sounds off or stop loops while a clip is
 * still loading.
 */
#include "fake_sound_effects.h"
#include "manual_timer.h"
#include "memory_preferences.h"
#include "services/chat/chat_sound_service.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Expected clip paths are built from these folders; a clip is recognised only by an exact path
// match, never by prefix alone.
const QString typingPrefix = QStringLiteral("assets/audio/typing/");
const QString questionPrefix = QStringLiteral("assets/audio/fragezeichen/");
// The eraser clip sits under the typing folder but matches neither helper below, so a load of it
// never passes for a click.
const QString eraser = QStringLiteral("assets/audio/typing/erasing/eraser.ogg");

// The asset of a "<player> load <asset>" line.
QString assetOf(const QString &loadLine)
{
    // section(' ', 2) keeps everything from the third blank-separated field to the end, so "3 load
    // assets/a b.ogg" yields "assets/a b.ogg" even if the path held a blank.
    return loadLine.section(u' ', 2);
}

// True only for the typing folder plus one of the listed numbers plus ".ogg"; "5" is not listed,
// so "assets/audio/typing/5.ogg" is not a click here.
bool isClickClip(const QString &asset)
{
    static const QStringList numbers{QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),
                                     QStringLiteral("4"),  QStringLiteral("6"),  QStringLiteral("7"),
                                     QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"),
                                     QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                                     QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16"),
                                     QStringLiteral("17"), QStringLiteral("18")};
    for (const QString &n : numbers) {
        if (asset == typingPrefix + n + QStringLiteral(".ogg"))
            return true;
    }
    return false;
}

// True only for the question folder plus one of the five names plus ".mp3"; an ".ogg" under that
// folder does not count.
bool isQuestionClip(const QString &asset)
{
    static const QStringList names{QStringLiteral("OderWarum"), QStringLiteral("OderWas"),
                                   QStringLiteral("OderWer"), QStringLiteral("OderWie"),
                                   QStringLiteral("OderWiesoDenn")};
    for (const QString &name : names) {
        if (asset == questionPrefix + name + QStringLiteral(".mp3"))
            return true;
    }
    return false;
}

// Members are destroyed in reverse order, so the service goes first, before the preferences and
// sounds it holds pointers to.
struct Fixture
{
    MemoryPreferences preferences;
    FakeSoundEffects sounds;
    ManualTimer *timer = nullptr;
    std::unique_ptr<ChatSoundService> service;

    // The service takes the timer over through the unique_ptr; the fixture keeps only a raw
    // pointer for advancing it, which stays valid as long as the service lives.
    Fixture()
    {
        auto ownTimer = std::make_unique<ManualTimer>();
        timer = ownTimer.get();
        service = std::make_unique<ChatSoundService>(ChatSoundService::Options{
            .preferences = &preferences,
            .sounds = &sounds,
            .eraserStopTimer = std::move(ownTimer),
        });
    }
};

} // namespace

class TestChatSound : public QObject
{
    Q_OBJECT
private slots:
    // A single click already creates all six click players, and it logs exactly four calls on
    // player 1: load of a click clip, volume 0.6, seek, play.
    void clickPlaysOneOfTheClicks()
    {
        Fixture f;
        QCoro::waitFor(f.service->playTyping());
        QCOMPARE(f.sounds.playersCreated, 6);
        QCOMPARE(f.sounds.log.size(), 4);
        QVERIFY2(f.sounds.log.at(0).startsWith(u"1 load ") && isClickClip(assetOf(f.sounds.log.at(0))),
                 qPrintable(f.sounds.log.at(0)));
        QCOMPARE(f.sounds.log.mid(1), (QStringList{QStringLiteral("1 volume 0.6"), QStringLiteral("1 seek"),
                                                   QStringLiteral("1 play")}));
    }

    // Seven clicks over a pool of six: plays go to players 1 through 6 and the seventh wraps back
    // to player 1, with no seventh player created.
    void clicksTakeTheSixPlayersInTurn()
    {
        Fixture f;
        for (int i = 0; i < 7; ++i)
            QCoro::waitFor(f.service->playTyping());
        QCOMPARE(f.sounds.playersCreated, 6);
        QStringList players;
        // section(' ', 0, 0) keeps only the leading player number of each play line.
        for (const QString &line : f.sounds.calls(QStringLiteral("play")))
            players << line.section(u' ', 0, 0);
        QCOMPARE(players, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                       QStringLiteral("1")}));
    }

    // Only a text of question marks alone counts as a question; "?!", a blank between marks, words
    // or a trailing line break all fall back to a click.
    void messageSounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("question");

        QTest::newRow("three question marks") << QStringLiteral("???") << true;
        QTest::newRow("one question mark") << QStringLiteral("?") << true;
        QTest::newRow("question and exclamation mark") << QStringLiteral("?!") << false;
        QTest::newRow("blank between") << QStringLiteral("? ?") << false;
        QTest::newRow("words") << QStringLiteral("Wer kommt mit?") << false;
        QTest::newRow("trailing line break") << QStringLiteral("??\n") << false;
    }

    // playForMessage is not awaited: with loads not held, its load and play are already logged
    // when the call returns.
    void messageSounds()
    {
        QFETCH(QString, text);
        QFETCH(bool, question);
        Fixture f;
        f.service->playForMessage(text);
        const QStringList loads = f.sounds.calls(QStringLiteral("load"));
        QCOMPARE(loads.size(), 1);
        const QString asset = assetOf(loads.first());
        // A question loads a question clip at volume 0.85 from a pool of two players; any other
        // text loads a click at 0.6 from the pool of six.
        QVERIFY2(question ? isQuestionClip(asset) : isClickClip(asset), qPrintable(asset));
        QCOMPARE(f.sounds.calls(QStringLiteral("volume")),
                 QStringList{question ? QStringLiteral("1 volume 0.85") : QStringLiteral("1 volume 0.6")});
        QCOMPARE(f.sounds.calls(QStringLiteral("play")).size(), 1);
        QCOMPARE(f.sounds.playersCreated, question ? 2 : 6);
    }

    // Three question sounds over two players go 1, 2, 1.
    void questionsTakeTwoPlayersInTurn()
    {
        Fixture f;
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(f.service->playFragezeichen());
        QStringList players;
        for (const QString &line : f.sounds.calls(QStringLiteral("play")))
            players << line.section(u' ', 0, 0);
        QCOMPARE(players, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
    }

    // With the stored preference off, loadPrefs still returns true but leaves the service
    // disabled; clicks, deletions, the eraser timeout and both kinds of message then neither load
    // nor play.
    void soundsOffPlayNothing()
    {
        Fixture f;
        f.preferences.setBool(QStringLiteral("chat_keystroke_sounds"), false);
        QVERIFY(QCoro::waitFor(f.service->loadPrefs()));
        QVERIFY(!f.service->enabled());
        QCoro::waitFor(f.service->playTyping());
        f.service->onBackspace();
        // 300 ms is the eraser stop interval, so a stop would fire here if a loop had started.
        f.timer->advance(300ms);
        f.service->playForMessage(QStringLiteral("???"));
        f.service->playForMessage(QStringLiteral("Hallo"));
        QCOMPARE(f.sounds.calls(QStringLiteral("play")), QStringList());
        QCOMPARE(f.sounds.calls(QStringLiteral("load")), QStringList());
    }

    // The contrast to the two silencing cases below: slow loads still end in a sound.
    void slowLoadsPlayOnceLoaded()
    {
        // Calls are not awaited here; with loads held, neither click nor eraser plays after 200
        // ms, which is still inside the 300 ms eraser window.
        Fixture f;
        f.sounds.holdLoads = true;
        f.service->playTyping();
        f.service->onBackspace();
        f.timer->advance(200ms);
        QCOMPARE(f.sounds.calls(QStringLiteral("play")), QStringList());
        // Releasing plays the click on player 1 and the eraser on player 7, the first player after
        // the six click players.
        f.sounds.releaseLoads();
        QCOMPARE(f.sounds.calls(QStringLiteral("play")),
                 (QStringList{QStringLiteral("1 play"), QStringLiteral("7 play")}));
    }

    // Two clicks wait on held loads when sounds are switched off; after release neither plays, and
    // setEnabled has also written false to the store.
    void switchingOffSilencesLoadingClicks()
    {
        Fixture f;
        f.sounds.holdLoads = true;
        f.service->playTyping();
        f.service->playTyping();
        QCOMPARE(f.sounds.calls(QStringLiteral("load")).size(), 2);
        QCoro::waitFor(f.service->setEnabled(false));
        f.sounds.releaseLoads();
        QCOMPARE(f.sounds.calls(QStringLiteral("play")), QStringList());
        QCOMPARE(f.preferences.getBool(QStringLiteral("chat_keystroke_sounds")), false);
        // Every click player was told to stop.
        QCOMPARE(f.sounds.calls(QStringLiteral("stop")).size(), 6);
    }

    // The question pool takes players 1 and 2 and the eraser player 3, so the six click players
    // created by the held click are 4 to 9.
    void stoppingTheTypingLoopLeavesOtherSounds()
    {
        Fixture f;
        QCoro::waitFor(f.service->playFragezeichen());
        f.service->onBackspace();
        f.sounds.holdLoads = true;
        f.service->playTyping();
        f.service->stopTypingLoop();
        f.sounds.releaseLoads();
        // The loading click stays silent; the two question players and the eraser are not stopped.
        QCOMPARE(f.sounds.calls(QStringLiteral("stop")).size(), 6);
        // Every stopped player number above 3 proves that only click players were stopped.
        for (const QString &line : f.sounds.calls(QStringLiteral("stop")))
            QVERIFY2(line.section(u' ', 0, 0).toInt() > 3, qPrintable(line));
        QCOMPARE(f.sounds.calls(QStringLiteral("play")),
                 (QStringList{QStringLiteral("1 play"), QStringLiteral("3 play")}));
        // A later click plays again.
        QCoro::waitFor(f.service->playTyping());
        // A third play proves that stopTypingLoop does not disable later clicks.
        QCOMPARE(f.sounds.calls(QStringLiteral("play")).size(), 3);
    }

    // The first deletion sets the eraser player to loop before loading it, then plays it and arms
    // the 300 ms stop timer.
    void deletionsKeepOneEraserLoop()
    {
        Fixture f;
        f.service->onBackspace();
        QCOMPARE(f.sounds.log, (QStringList{QStringLiteral("1 loop on"), QStringLiteral("1 load ") + eraser,
                                            QStringLiteral("1 volume 0.6"), QStringLiteral("1 seek"),
                                            QStringLiteral("1 play")}));
        QCOMPARE(f.timer->interval(), 300ms);
        // Deletions 100 ms apart restart the timer each time, the last at 400 ms, and none plays
        // again while the loop runs; the stop comes only 300 ms after the last one.
        for (int i = 0; i < 4; ++i) {
            f.timer->advance(100ms);
            f.service->onBackspace();
        }
        f.timer->advance(299ms);
        QCOMPARE(f.sounds.calls(QStringLiteral("play")).size(), 1);
        QCOMPARE(f.sounds.calls(QStringLiteral("stop")), QStringList());
        f.timer->advance(1ms);
        QCOMPARE(f.sounds.calls(QStringLiteral("stop")), QStringList{QStringLiteral("1 stop")});

        // The next deletion starts the loop again without loading the clip again.
        f.service->onBackspace();
        // One load and one player in total: the stopped loop is played again, not rebuilt.
        QCOMPARE(f.sounds.calls(QStringLiteral("load")).size(), 1);
        QCOMPARE(f.sounds.calls(QStringLiteral("play")).size(), 2);
        QCOMPARE(f.sounds.playersCreated, 1);
    }

    // The stop timer fires while the eraser clip is still loading: the player receives stop and,
    // once its load completes, never plays.
    void eraserThatRanOutWhileLoadingStaysSilent()
    {
        Fixture f;
        f.sounds.holdLoads = true;
        f.service->onBackspace();
        f.timer->advance(300ms);
        f.sounds.releaseLoads();
        QCOMPARE(f.sounds.calls(QStringLiteral("play")), QStringList());
        QCOMPARE(f.sounds.calls(QStringLiteral("stop")), QStringList{QStringLiteral("1 stop")});
    }

    // Preloading while sounds are off still prepares the eraser (loop on, load, volume) and ends
    // with stop instead of play.
    void preloadPreparesTheEraserOnce()
    {
        Fixture f;
        QCoro::waitFor(f.service->setEnabled(false));
        QCoro::waitFor(f.service->preloadErasing());
        QCOMPARE(f.sounds.log, (QStringList{QStringLiteral("1 loop on"), QStringLiteral("1 load ") + eraser,
                                            QStringLiteral("1 volume 0.6"), QStringLiteral("1 stop")}));
        QCoro::waitFor(f.service->setEnabled(true));
        QCoro::waitFor(f.service->preloadErasing());
        f.service->onBackspace();
        // The second preload adds no log lines, and the deletion then only seeks and plays the
        // prepared player.
        QCOMPARE(f.sounds.log.mid(4), (QStringList{QStringLiteral("1 seek"), QStringLiteral("1 play")}));
    }

    // A failing load only writes a debug line that names the step; ignoreMessage declares each
    // expected line so it stays out of the test output.
    void failuresOnlyReachTheLog()
    {
        Fixture f;
        f.sounds.failingAssets = {eraser};
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("[ChatSoundService] preloadErasing: cannot open ") + eraser));
        QCoro::waitFor(f.service->preloadErasing());
        // Not loaded, so the first deletion tries again.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("[ChatSoundService] erasing: cannot open ") + eraser));
        f.service->onBackspace();
        // The failed preload left nothing loaded, so the deletion loads again: two loads, and no
        // play.
        QCOMPARE(f.sounds.calls(QStringLiteral("load")).size(), 2);
        QCOMPARE(f.sounds.calls(QStringLiteral("play")), QStringList());
    }

    // Without a sound backend or timer, both typing and erasing only log a debug line; the typing
    // line mentions sound_effects.
    void withoutSoundServiceNothingBreaks()
    {
        MemoryPreferences preferences;
        ChatSoundService service(
            {.preferences = &preferences, .sounds = nullptr, .eraserStopTimer = nullptr});
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "^\\[ChatSoundService\\] typing: .*sound_effects")));
        QCoro::waitFor(service.playTyping());
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^\\[ChatSoundService\\] erasing: ")));
        service.onBackspace();
    }

    void preference()
    {
        Fixture f;
        // The spy counts enabledChanged emissions: loading an unchanged value emits none,
        // switching off emits one.
        QSignalSpy changed(f.service.get(), &ChatSoundService::enabledChanged);
        QVERIFY(QCoro::waitFor(f.service->loadPrefs()));
        QVERIFY(f.service->enabled());
        QCOMPARE(changed.size(), 0);
        QCoro::waitFor(f.service->setEnabled(false));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.preferences.getBool(QStringLiteral("chat_keystroke_sounds")), false);

        // A second fixture with the stored value false stands for a later start: loadPrefs
        // disables the service, and switching on writes true back.
        Fixture restarted;
        restarted.preferences.setBool(QStringLiteral("chat_keystroke_sounds"), false);
        QVERIFY(QCoro::waitFor(restarted.service->loadPrefs()));
        QVERIFY(!restarted.service->enabled());
        QCoro::waitFor(restarted.service->setEnabled(true));
        QCOMPARE(restarted.preferences.getBool(QStringLiteral("chat_keystroke_sounds")), true);

        // Default options give no preference store: loadPrefs logs, returns false and leaves the
        // service enabled.
        ChatSoundService withoutStore({});
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^\\[ChatSoundService\\] loadPrefs: ")));
        QVERIFY(!QCoro::waitFor(withoutStore.loadPrefs()));
        QVERIFY(withoutStore.enabled());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestChatSound)
#include "tst_chat_sound.moc"
