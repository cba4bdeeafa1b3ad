#include "services/chat/chat_sound_service.h"
#include "services/media_sound_effect_player.h"
#include "services/sound_effects_service.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

class TestSoundEffects : public QObject
{
    Q_OBJECT
private slots:
    // The clips live in the App library's resources; this also keeps the library linked.
    void initTestCase()
    {
        Q_INIT_RESOURCE(sounds);
        // No sound server answers here, as on a desktop without one.
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse");
    }

    // Every clip the chat asks for is shipped and decodes.
    void loadsTheShippedClips_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::newRow("click") << QStringLiteral("assets/audio/typing/1.ogg");
        QTest::newRow("last click") << QStringLiteral("assets/audio/typing/18.ogg");
        QTest::newRow("eraser") << QStringLiteral("assets/audio/typing/erasing/eraser.ogg");
        QTest::newRow("question") << QStringLiteral("assets/audio/fragezeichen/OderWiesoDenn.mp3");
    }

    void loadsTheShippedClips()
    {
        QFETCH(QString, asset);
        // Within the program's own limit.
        MediaSoundEffectPlayer player;
        QCOMPARE(QCoro::waitFor(player.load(asset)), QString());
        // Loading the same clip again is immediate.
        QCOMPARE(QCoro::waitFor(player.load(asset)), QString());
    }

    void refusesWhatIsNotShipped()
    {
        MediaSoundEffectPlayer player;
        QCOMPARE(QCoro::waitFor(player.load(QStringLiteral("assets/audio/typing/5.ogg"))),
                 QStringLiteral("no such asset: assets/audio/typing/5.ogg"));
    }

    // Fast typing: 500 key clicks in 5 s on the pooled players, each click loading its clip while
    // the one before may still load on the same player. Every click ends and the program stays up.
    void fastTypingPlaysEveryClick()
    {
        SoundEffectsService sounds;
        ChatSoundService chat({.sounds = &sounds});
        int typed = 0;
        int ended = 0;
        QTimer keys;
        keys.setInterval(10ms);
        connect(&keys, &QTimer::timeout, this, [&] {
            if (++typed == 500)
                keys.stop();
            QCoro::connect(chat.playTyping(), this, [&ended] { ++ended; });
        });
        keys.start();
        QTRY_COMPARE_WITH_TIMEOUT(ended, 500, 120000);
    }
};

QTEST_MAIN(TestSoundEffects)
#include "tst_sound_effects.moc"
