#include "fake_sound_effects.h"
#include "manual_timer.h"
#include "memory_preferences.h"
#include "services/chat/chat_sound_service.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString typingPrefix = u"assets/audio/typing/"_qs;
const QString questionPrefix = u"assets/audio/fragezeichen/"_qs;
const QString eraser = u"assets/audio/typing/erasing/eraser.ogg"_qs;

// The asset of a "<player> load <asset>" line.
QString assetOf(const QString &loadLine)
{
    return loadLine.section(u' ', 2);
}

bool isClickClip(const QString &asset)
{
    static const QStringList numbers{u"1"_qs,  u"2"_qs,  u"3"_qs,  u"4"_qs,  u"6"_qs,  u"7"_qs,
                                     u"8"_qs,  u"9"_qs,  u"10"_qs, u"11"_qs, u"12"_qs, u"13"_qs,
                                     u"14"_qs, u"15"_qs, u"16"_qs, u"17"_qs, u"18"_qs};
    for (const QString &n : numbers) {
        if (asset == typingPrefix + n + u".ogg"_qs)
            return true;
    }
    return false;
}

bool isQuestionClip(const QString &asset)
{
    static const QStringList names{u"OderWarum"_qs, u"OderWas"_qs, u"OderWer"_qs, u"OderWie"_qs,
                                   u"OderWiesoDenn"_qs};
    for (const QString &name : names) {
        if (asset == questionPrefix + name + u".mp3"_qs)
            return true;
    }
    return false;
}

struct Fixture
{
    MemoryPreferences preferences;
    FakeSoundEffects sounds;
    ManualTimer *timer = nullptr;
    std::unique_ptr<ChatSoundService> service;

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
    void clickPlaysOneOfTheClicks()
    {
        Fixture f;
        QCoro::waitFor(f.service->playTyping());
        QCOMPARE(f.sounds.playersCreated, 6);
        QCOMPARE(f.sounds.log.size(), 4);
        QVERIFY2(f.sounds.log.at(0).startsWith(u"1 load ") && isClickClip(assetOf(f.sounds.log.at(0))),
                 qPrintable(f.sounds.log.at(0)));
        QCOMPARE(f.sounds.log.mid(1), (QStringList{u"1 volume 0.6"_qs, u"1 seek"_qs, u"1 play"_qs}));
    }

    void clicksTakeTheSixPlayersInTurn()
    {
        Fixture f;
        for (int i = 0; i < 7; ++i)
            QCoro::waitFor(f.service->playTyping());
        QCOMPARE(f.sounds.playersCreated, 6);
        QStringList players;
        for (const QString &line : f.sounds.calls(u"play"_qs))
            players << line.section(u' ', 0, 0);
        QCOMPARE(players, (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"1"_qs}));
    }

    void messageSounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("question");

        QTest::newRow("three question marks") << u"???"_qs << true;
        QTest::newRow("one question mark") << u"?"_qs << true;
        QTest::newRow("question and exclamation mark") << u"?!"_qs << false;
        QTest::newRow("blank between") << u"? ?"_qs << false;
        QTest::newRow("words") << u"Wer kommt mit?"_qs << false;
        QTest::newRow("trailing line break") << u"??\n"_qs << false;
    }

    void messageSounds()
    {
        QFETCH(QString, text);
        QFETCH(bool, question);
        Fixture f;
        f.service->playForMessage(text);
        const QStringList loads = f.sounds.calls(u"load"_qs);
        QCOMPARE(loads.size(), 1);
        const QString asset = assetOf(loads.first());
        QVERIFY2(question ? isQuestionClip(asset) : isClickClip(asset), qPrintable(asset));
        QCOMPARE(f.sounds.calls(u"volume"_qs),
                 QStringList{question ? u"1 volume 0.85"_qs : u"1 volume 0.6"_qs});
        QCOMPARE(f.sounds.calls(u"play"_qs).size(), 1);
        QCOMPARE(f.sounds.playersCreated, question ? 2 : 6);
    }

    void questionsTakeTwoPlayersInTurn()
    {
        Fixture f;
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(f.service->playFragezeichen());
        QStringList players;
        for (const QString &line : f.sounds.calls(u"play"_qs))
            players << line.section(u' ', 0, 0);
        QCOMPARE(players, (QStringList{u"1"_qs, u"2"_qs, u"1"_qs}));
    }

    void soundsOffPlayNothing()
    {
        Fixture f;
        f.preferences.setBool(u"chat_keystroke_sounds"_qs, false);
        QVERIFY(QCoro::waitFor(f.service->loadPrefs()));
        QVERIFY(!f.service->enabled());
        QCoro::waitFor(f.service->playTyping());
        f.service->onBackspace();
        f.timer->advance(300ms);
        f.service->playForMessage(u"???"_qs);
        f.service->playForMessage(u"Hallo"_qs);
        QCOMPARE(f.sounds.calls(u"play"_qs), QStringList());
        QCOMPARE(f.sounds.calls(u"load"_qs), QStringList());
    }

    // The contrast to the two silencing cases below: slow loads still end in a sound.
    void slowLoadsPlayOnceLoaded()
    {
        Fixture f;
        f.sounds.holdLoads = true;
        f.service->playTyping();
        f.service->onBackspace();
        f.timer->advance(200ms);
        QCOMPARE(f.sounds.calls(u"play"_qs), QStringList());
        f.sounds.releaseLoads();
        QCOMPARE(f.sounds.calls(u"play"_qs), (QStringList{u"1 play"_qs, u"7 play"_qs}));
    }

    void switchingOffSilencesLoadingClicks()
    {
        Fixture f;
        f.sounds.holdLoads = true;
        f.service->playTyping();
        f.service->playTyping();
        QCOMPARE(f.sounds.calls(u"load"_qs).size(), 2);
        QCoro::waitFor(f.service->setEnabled(false));
        f.sounds.releaseLoads();
        QCOMPARE(f.sounds.calls(u"play"_qs), QStringList());
        QCOMPARE(f.preferences.getBool(u"chat_keystroke_sounds"_qs), false);
        // Every click player was told to stop.
        QCOMPARE(f.sounds.calls(u"stop"_qs).size(), 6);
    }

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
        QCOMPARE(f.sounds.calls(u"stop"_qs).size(), 6);
        for (const QString &line : f.sounds.calls(u"stop"_qs))
            QVERIFY2(line.section(u' ', 0, 0).toInt() > 3, qPrintable(line));
        QCOMPARE(f.sounds.calls(u"play"_qs), (QStringList{u"1 play"_qs, u"3 play"_qs}));
        // A later click plays again.
        QCoro::waitFor(f.service->playTyping());
        QCOMPARE(f.sounds.calls(u"play"_qs).size(), 3);
    }

    void deletionsKeepOneEraserLoop()
    {
        Fixture f;
        f.service->onBackspace();
        QCOMPARE(f.sounds.log, (QStringList{u"1 loop on"_qs, u"1 load "_qs + eraser, u"1 volume 0.6"_qs,
                                            u"1 seek"_qs, u"1 play"_qs}));
        QCOMPARE(f.timer->interval(), 300ms);
        for (int i = 0; i < 4; ++i) {
            f.timer->advance(100ms);
            f.service->onBackspace();
        }
        f.timer->advance(299ms);
        QCOMPARE(f.sounds.calls(u"play"_qs).size(), 1);
        QCOMPARE(f.sounds.calls(u"stop"_qs), QStringList());
        f.timer->advance(1ms);
        QCOMPARE(f.sounds.calls(u"stop"_qs), QStringList{u"1 stop"_qs});

        // The next deletion starts the loop again without loading the clip again.
        f.service->onBackspace();
        QCOMPARE(f.sounds.calls(u"load"_qs).size(), 1);
        QCOMPARE(f.sounds.calls(u"play"_qs).size(), 2);
        QCOMPARE(f.sounds.playersCreated, 1);
    }

    void eraserThatRanOutWhileLoadingStaysSilent()
    {
        Fixture f;
        f.sounds.holdLoads = true;
        f.service->onBackspace();
        f.timer->advance(300ms);
        f.sounds.releaseLoads();
        QCOMPARE(f.sounds.calls(u"play"_qs), QStringList());
        QCOMPARE(f.sounds.calls(u"stop"_qs), QStringList{u"1 stop"_qs});
    }

    void preloadPreparesTheEraserOnce()
    {
        Fixture f;
        QCoro::waitFor(f.service->setEnabled(false));
        QCoro::waitFor(f.service->preloadErasing());
        QCOMPARE(f.sounds.log,
                 (QStringList{u"1 loop on"_qs, u"1 load "_qs + eraser, u"1 volume 0.6"_qs, u"1 stop"_qs}));
        QCoro::waitFor(f.service->setEnabled(true));
        QCoro::waitFor(f.service->preloadErasing());
        f.service->onBackspace();
        QCOMPARE(f.sounds.log.mid(4), (QStringList{u"1 seek"_qs, u"1 play"_qs}));
    }

    void failuresOnlyReachTheLog()
    {
        Fixture f;
        f.sounds.failingAssets = {eraser};
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(u"[ChatSoundService] preloadErasing: cannot open "_qs + eraser));
        QCoro::waitFor(f.service->preloadErasing());
        // Not loaded, so the first deletion tries again.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(u"[ChatSoundService] erasing: cannot open "_qs + eraser));
        f.service->onBackspace();
        QCOMPARE(f.sounds.calls(u"load"_qs).size(), 2);
        QCOMPARE(f.sounds.calls(u"play"_qs), QStringList());
    }

    void withoutSoundServiceNothingBreaks()
    {
        MemoryPreferences preferences;
        ChatSoundService service(
            {.preferences = &preferences, .sounds = nullptr, .eraserStopTimer = nullptr});
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(u"^\\[ChatSoundService\\] typing: .*sound_effects"_qs));
        QCoro::waitFor(service.playTyping());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^\\[ChatSoundService\\] erasing: "_qs));
        service.onBackspace();
    }

    void preference()
    {
        Fixture f;
        QSignalSpy changed(f.service.get(), &ChatSoundService::enabledChanged);
        QVERIFY(QCoro::waitFor(f.service->loadPrefs()));
        QVERIFY(f.service->enabled());
        QCOMPARE(changed.size(), 0);
        QCoro::waitFor(f.service->setEnabled(false));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.preferences.getBool(u"chat_keystroke_sounds"_qs), false);

        Fixture restarted;
        restarted.preferences.setBool(u"chat_keystroke_sounds"_qs, false);
        QVERIFY(QCoro::waitFor(restarted.service->loadPrefs()));
        QVERIFY(!restarted.service->enabled());
        QCoro::waitFor(restarted.service->setEnabled(true));
        QCOMPARE(restarted.preferences.getBool(u"chat_keystroke_sounds"_qs), true);

        ChatSoundService withoutStore({});
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^\\[ChatSoundService\\] loadPrefs: "_qs));
        QVERIFY(!QCoro::waitFor(withoutStore.loadPrefs()));
        QVERIFY(withoutStore.enabled());
    }
};

QTEST_GUILESS_MAIN(TestChatSound)
#include "tst_chat_sound.moc"
