#include "services/media_sound_effect_player.h"
#include "services/sound_effects_service.h"

#include <QCoroTask>
#include <QTest>

class TestSoundEffects : public QObject
{
    Q_OBJECT
private slots:
    // The clips live in the App library's resources; this also keeps the library linked.
    void initTestCase() { Q_INIT_RESOURCE(sounds); }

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
        SoundEffectsService service;
        const std::unique_ptr<SoundEffectPlayer> player = service.createPlayer();
        QCOMPARE(QCoro::waitFor(player->load(asset)), QString());
        // Loading the same clip again is immediate.
        QCOMPARE(QCoro::waitFor(player->load(asset)), QString());
    }

    void refusesWhatIsNotShipped()
    {
        MediaSoundEffectPlayer player;
        QCOMPARE(QCoro::waitFor(player.load(QStringLiteral("assets/audio/typing/5.ogg"))),
                 QStringLiteral("no such asset: assets/audio/typing/5.ogg"));
    }
};

QTEST_MAIN(TestSoundEffects)
#include "tst_sound_effects.moc"
