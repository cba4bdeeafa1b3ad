/*
 * Tests RadioAudioHandler over a FakeAudioStreamPlayer. From the player's states and the
 * now-playing data the handler derives a PlaybackState (buttons, compact indices, processing
 * state, playing flag) and a MediaItem. It publishes both to FakeMediaControls, but only after
 * useMediaControls has been called. Commands come in as strings through the controls' send(), and
 * the player's log shows which player calls they caused. sourceWanted signals a play request made
 * while no source is open. setSource is a coroutine that the cases await with QCoro::waitFor; it
 * yields an empty string on success or the player's open error.
 */
#include "fake_audio_streams.h"
#include "fake_media_controls.h"
#include "services/radio/radio_audio_handler.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using ProcessingState = AudioStreamPlayer::ProcessingState;
using Control = RadioAudioHandler::PlaybackState::Control;

namespace {

// A handler over a fake player, and the controls it may publish to.
struct Handler
{
    // Gives the player a source it accepts.
    void withSource()
    {
        // The empty string is the success answer, so any open error fails the case right here.
        QCOMPARE(QCoro::waitFor(handler.setSource(QUrl(QStringLiteral("http://x/s.mp3")))), QString());
    }

    // Declared first, so it is destroyed last and the handler never outlives the controls it may
    // publish to.
    FakeMediaControls controls;
    // Owned by the handler.
    FakeAudioStreamPlayer *player = new FakeAudioStreamPlayer(QStringLiteral("ua"));
    RadioAudioHandler handler{std::unique_ptr<AudioStreamPlayer>(player)};
};

} // namespace

// The radio's audio handler: what it publishes and how commands reach its player.
class TestRadioAudioHandler : public QObject
{
    Q_OBJECT
private slots:
    void startsIdleWithTheHomeStation()
    {
        Handler h;
        // A fresh handler offers only Play, shows it as compact action 0, and is idle and not
        // playing.
        QCOMPARE(h.handler.playbackState(),
                 (RadioAudioHandler::PlaybackState{.controls = {Control::Play},
                                                   .compactActionIndices = {0},
                                                   .processingState = ProcessingState::Idle,
                                                   .playing = false}));
        // Before any now-playing data the item carries the home station's name and genre and has
        // no art.
        QCOMPARE(h.handler.mediaItem(),
                 (RadioAudioHandler::MediaItem{.id = QStringLiteral("lumtra_radio"),
                                               .title = QStringLiteral("RADIO-KALVORY"),
                                               .artist = QStringLiteral("Oi! Punk & Ska"),
                                               .artUri = std::nullopt,
                                               .playable = true}));
    }

    void mediaItemFromNowPlaying_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<std::optional<QString>>("art");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownArtist");
        QTest::addColumn<std::optional<QUrl>>("artUri");

        const std::optional<QUrl> none;
        QTest::newRow("song with cover")
            << "Hafenkante"
            << "Rotz & Wasser" << std::optional<QString>(QStringLiteral("https://x/c.png")) << "Hafenkante"
            << "Rotz & Wasser" << std::optional<QUrl>(QUrl(QStringLiteral("https://x/c.png")));
        // Empty title and artist fall back to the station's defaults, and without art there is no
        // artUri.
        QTest::newRow("empty texts") << ""
                                     << "" << std::optional<QString>() << "RADIO-KALVORY"
                                     << "Oi! Punk & Ska" << none;
        // A file URL is not taken as a cover: artUri stays empty while the title and artist still
        // apply.
        QTest::newRow("local file is no cover")
            << "T"
            << "A" << std::optional<QString>(QStringLiteral("file:///etc/passwd")) << "T"
            << "A" << none;
        // A URL with no host is dropped the same way.
        QTest::newRow("unparsable cover") << "T"
                                          << "A" << std::optional<QString>(QStringLiteral("http://")) << "T"
                                          << "A" << none;
    }

    void mediaItemFromNowPlaying()
    {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(std::optional<QString>, art);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownArtist);
        QFETCH(std::optional<QUrl>, artUri);

        Handler h;
        h.handler.useMediaControls(&h.controls);
        h.handler.updateNowPlaying(title, artist, art);
        QCOMPARE(h.handler.mediaItem().title, shownTitle);
        QCOMPARE(h.handler.mediaItem().artist, shownArtist);
        QCOMPARE(h.handler.mediaItem().artUri, artUri);
        // The most recently published map mirrors the shown values, and it has an artUri key only
        // when there is art.
        const QVariantMap published = h.controls.mediaItems.constLast();
        QCOMPARE(published.value(QStringLiteral("title")).toString(), shownTitle);
        QCOMPARE(published.value(QStringLiteral("id")).toString(), QStringLiteral("lumtra_radio"));
        QCOMPARE(published.contains(QStringLiteral("artUri")), artUri.has_value());
    }

    // The playback state follows the player: one button, pause while playing, else play.
    void playbackStateFollowsThePlayer()
    {
        Handler h;
        h.handler.useMediaControls(&h.controls);
        h.withSource();
        // The fake becomes Ready and playing on play, so the single button turns into Pause.
        h.handler.play();
        QCOMPARE(h.handler.playbackState().controls, QList<Control>{Control::Pause});
        QCOMPARE(h.handler.playbackState().processingState, ProcessingState::Ready);
        QVERIFY(h.handler.playbackState().playing);
        // A state change driven by the player alone is republished, with the enums spelled as
        // lower-case strings and each control named by its command.
        h.player->setStates(ProcessingState::Buffering, true);
        QCOMPARE(h.controls.playbackStates.constLast(),
                 (QVariantMap{{QStringLiteral("controls"), QStringList{QStringLiteral("pause")}},
                              {QStringLiteral("compactActionIndices"), QVariantList{0}},
                              {QStringLiteral("processingState"), QStringLiteral("buffering")},
                              {QStringLiteral("playing"), true}}));
        // Pausing brings back a single Play button.
        h.handler.pause();
        QCOMPARE(h.handler.playbackState().controls, QList<Control>{Control::Play});
        QVERIFY(!h.handler.playbackState().playing);
    }

    void stopShowsAnIdlePlayerWithoutButtons()
    {
        Handler h;
        h.withSource();
        h.handler.play();
        // Unlike pause, stop leaves no buttons at all and reports the player as idle.
        h.handler.stop();
        QCOMPARE(h.player->log.constLast(), QStringLiteral("stop"));
        QVERIFY(h.handler.playbackState().controls.isEmpty());
        QCOMPARE(h.handler.playbackState().processingState, ProcessingState::Idle);
        QVERIFY(!h.handler.playbackState().playing);
    }

    // Nothing reaches the system before the controls were taken into use; then the present values.
    void publishesOnlyWithControls()
    {
        Handler h;
        h.handler.updateNowPlaying(QStringLiteral("T"), QStringLiteral("A"), std::nullopt);
        QVERIFY(h.controls.mediaItems.isEmpty());
        QVERIFY(h.controls.playbackStates.isEmpty());
        // Taking the controls into use publishes the current item and state at once, one of each.
        h.handler.useMediaControls(&h.controls);
        QCOMPARE(h.controls.mediaItems.size(), 1);
        QCOMPARE(h.controls.mediaItems.constFirst().value(QStringLiteral("title")).toString(),
                 QStringLiteral("T"));
        QCOMPARE(h.controls.playbackStates.size(), 1);
        // An unchanged value is not published again.
        h.handler.updateNowPlaying(QStringLiteral("T"), QStringLiteral("A"), std::nullopt);
        QCOMPARE(h.controls.mediaItems.size(), 1);
    }

    void commands_data()
    {
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("playerCall");
        QTest::addColumn<int>("sourceWanted");

        QTest::newRow("play") << true << false << "play"
                              << "play" << 0;
        QTest::newRow("pause") << true << true << "pause"
                               << "pause" << 0;
        // A click toggles: it pauses while playing and plays while paused.
        QTest::newRow("click while playing") << true << true << "click"
                                             << "pause" << 0;
        QTest::newRow("click while paused") << true << false << "click"
                                            << "play" << 0;
        QTest::newRow("stop") << true << true << "stop"
                              << "stop" << 0;
        // Without an opened source, play never reaches the player; it asks for a source once
        // through sourceWanted.
        QTest::newRow("play without a source") << false << false << "play"
                                               << "" << 1;
        QTest::newRow("click without a source") << false << false << "click"
                                                << "" << 1;
        // An unknown command is ignored: no player call and no request for a source.
        QTest::newRow("unknown") << true << true << "next"
                                 << "" << 0;
    }

    void commands()
    {
        QFETCH(bool, hasSource);
        QFETCH(bool, playing);
        QFETCH(QString, command);
        QFETCH(QString, playerCall);
        QFETCH(int, sourceWanted);

        Handler h;
        h.handler.useMediaControls(&h.controls);
        if (hasSource)
            h.withSource();
        if (playing)
            h.handler.play();
        // The log is cleared after the setup's play so that only the command's own call is
        // compared.
        h.player->log.clear();
        QSignalSpy wanted(&h.handler, &RadioAudioHandler::sourceWanted);
        h.controls.send(command);
        // An empty playerCall stands for no call at all.
        QCOMPARE(h.player->log, playerCall.isEmpty() ? QStringList() : QStringList{playerCall});
        QCOMPARE(wanted.size(), sourceWanted);
    }

    // Only the newest open decides whether the player has a source.
    void aFailedOpenLeavesNoSource()
    {
        Handler h;
        // The fake's next open fails with this text, and setSource hands it back.
        h.player->openError = QStringLiteral("Not Found");
        QCOMPARE(QCoro::waitFor(h.handler.setSource(QUrl(QStringLiteral("http://x/404.mp3")))),
                 QStringLiteral("Not Found"));
        QSignalSpy wanted(&h.handler, &RadioAudioHandler::sourceWanted);
        // Play after a failed open behaves as if there were no source: it asks for one and does
        // not call the player.
        h.handler.play();
        QCOMPARE(wanted.size(), 1);
        QVERIFY(!h.player->log.contains(QStringLiteral("play")));
    }
};

// No GUI objects are created here, so a core application is enough.
QTEST_GUILESS_MAIN(TestRadioAudioHandler)
#include "tst_radio_audio_handler.moc"
