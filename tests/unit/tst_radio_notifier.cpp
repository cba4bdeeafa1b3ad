/*
 * Tests RadioNotifier, which holds the selected station, its now-playing record, playback state
 * and the poll, against the test server, a fake player and fake media controls. Each test builds
 * its own Radio fixture, whose fake clock and one-hour default poll keep stream URLs and request
 * counts predictable; start creates the notifier, which at once fetches the selected station's
 * record. Switches, toggles and setDefaultStation act on the notifier; the tests then check the
 * requests the server saw, the sources and calls the fake player logged, the stored preference and
 * what reached the media controls. cleanup fails a test whose requests broke the server's
 * contract.
 */
#include "api/api_client.h"
#include "api/app_server.h"
#include "fake_audio_streams.h"
#include "fake_media_controls.h"
#include "log_capture.h"
#include "memory_preferences.h"
#include "providers/radio_notifier.h"
#include "services/radio/radio_audio_handler.h"
#include "test_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The home station is served from the base itself, the partners under their own prefixes, matching
// the origins Radio::start passes to radioStations.
const QString homePath = QStringLiteral("/api/nowplaying/radio-kalvory");
const QString kellerfunkPath = QStringLiteral("/kellerfunk/api/nowplaying");
const QString bruchwellePath = QStringLiteral("/bruchwelle/api/nowplaying");

// A partner server's answer naming one stream.
QJsonArray partnerAnswer(const QString &title, const QString &listenUrl)
{
    // An empty listenUrl still yields a station object, with an empty listen_url.
    return QJsonArray{
        QJsonObject{{QStringLiteral("station"), QJsonObject{{QStringLiteral("listen_url"), listenUrl}}},
                    {QStringLiteral("now_playing"),
                     QJsonObject{{QStringLiteral("song"), QJsonObject{{QStringLiteral("title"), title}}}}}}};
}

// The radio against the test double, over a fake player, with a clock that moves a second at
// each reading from 1700000000000 on.
struct Radio
{
    // base is the server's URL, on which the stations, the AppServer and homeStream are built.
    explicit Radio(TestServer &server, RadioNotifier::Timing changes = {}) : base(server.baseUrl())
    {
        timing = changes;
        // The clock starts one second early and adds 1000 before each return: the first reading is
        // 1700000000000, the second 1700000001000, which are the "?t=" values the tests expect.
        timing.now = [clock = std::make_shared<qint64>(1700000000000 - 1000)] { return *clock += 1000; };
        // A caller that kept the default poll interval gets one hour instead, so no poll adds
        // requests while a test counts them.
        if (changes.pollInterval == RadioNotifier::Timing{}.pollInterval)
            timing.pollInterval = 1h;
        // The fake controls record the media items and playback states the handler publishes.
        handler.useMediaControls(&controls);
    }

    void start()
    {
        // Built here rather than in the constructor, so a test can store a default station or
        // queue answers first.
        notifier = std::make_unique<RadioNotifier>(RadioNotifier::Dependencies{
            .api = api,
            .audioHandler = handler,
            .preferences = &preferences,
            .stations = radioStations({.home = base,
                                       .kellerfunk = base + QStringLiteral("/kellerfunk"),
                                       .bruchwelle = base + QStringLiteral("/bruchwelle")}),
            .timing = timing});
    }
    // Started and showing the home station's first answer.
    void startAtHome()
    {
        // Waits for the first home answer, so later switches start from a known record.
        start();
        QTRY_COMPARE(notifier->state().nowPlaying.title, QStringLiteral("Schicht im Schacht"));
    }
    void startPlaying()
    {
        startAtHome();
        // The first play takes the clock's first reading, 1700000000000.
        notifier->toggle();
        QTRY_VERIFY(notifier->state().isPlaying);
    }
    // waitFor runs the event loop until the coroutine ends, so the switch is complete when this
    // returns.
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    QString homeStream(qint64 time) const
    {
        return base + QStringLiteral("/listen/radio-kalvory/radio.mp3?t=") + QString::number(time);
    }

    QString base;
    RadioNotifier::Timing timing;
    QNetworkAccessManager network;
    // AppServer takes network and base, so both are declared, and therefore initialized, before
    // it.
    AppServer appServer{network, nullptr, base};
    ApiClient api{appServer};
    MemoryPreferences preferences;
    FakeMediaControls controls;
    // Owned by the handler.
    FakeAudioStreamPlayer *player = new FakeAudioStreamPlayer(QStringLiteral("ua"));
    RadioAudioHandler handler{std::unique_ptr<AudioStreamPlayer>(player)};
    // Declared last so the notifier is destroyed before the handler, player, controls and api it
    // uses.
    std::unique_ptr<RadioNotifier> notifier;
};

} // namespace

// The radio state against the test double: default station, stream choice, switches, polls.
class TestRadioNotifier : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    void init() { m_server.reset(); }
    void cleanup()
    {
        // Requests that broke the double's contract are reported here, after every test.
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void defaultStation_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // With no stored id, or one naming no station, the radio starts on station 0.
        QTest::newRow("none") << QString() << 0 << homePath << "Schicht im Schacht";
        QTest::newRow("unknown id") << "nowhere" << 0 << homePath << "Schicht im Schacht";
        QTest::newRow("Bruchwelle") << "bruchwelle" << 2 << bruchwellePath << "Hafenkante";
    }

    void defaultStation()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QString, path);
        QFETCH(QString, title);

        Radio radio(m_server);
        // A null string means the preference is left unset, not stored empty.
        if (!stored.isNull())
            radio.preferences.setString(RadioNotifier::defaultStationKey, stored);
        radio.start();
        QTRY_COMPARE(radio.notifier->state().nowPlaying.title, title);
        QCOMPARE(radio.notifier->state().selectedIndex, index);
        // One request in all: start asks only the selected station, and the hour-long poll adds
        // none.
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests(path).size(), 1);
        // The handler's media item follows the record too.
        QCOMPARE(radio.handler.mediaItem().title, title);
    }

    // A fresh address at each play: the stream with "?t=" and the time in milliseconds.
    void playsTheHomeStreamWithTheTime()
    {
        // The real clock gives a 13-digit number, the width of the fake's values.
        QCOMPARE(QString::number(RadioNotifier::Timing{}.now()).size(), 13);
        Radio radio(m_server);
        radio.startPlaying();
        radio.notifier->toggle();
        QTRY_VERIFY(!radio.notifier->state().isPlaying);
        radio.notifier->toggle();
        QTRY_VERIFY(radio.notifier->state().isPlaying);
        // Play, pause, play: each play builds a fresh URL from a new clock reading, 1700000000000
        // and then 1700000001000.
        QCOMPARE(radio.player->sources,
                 (QList<QUrl>{QUrl(radio.homeStream(1700000000000)), QUrl(radio.homeStream(1700000001000))}));
        QCOMPARE(radio.player->log.count(QStringLiteral("play")), 2);
        // The controls got the home record and, last, a playing state.
        QCOMPARE(radio.controls.mediaItems.constLast().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Schicht im Schacht"));
        QCOMPARE(radio.controls.playbackStates.constLast().value(QStringLiteral("playing")).toBool(), true);
    }

    void streamChoice_data()
    {
        QTest::addColumn<QString>("listenUrl");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("played");
        // {base} is replaced in the test, since the server's URL is known only at run time.
        const QString stream = QStringLiteral("{base}/listen/bruchwelle/radio.mp3");
        const QString home = QStringLiteral("{base}/listen/radio-kalvory/radio.mp3?t=1700000000000");
        QTest::newRow("its own") << stream << false << stream + QStringLiteral("?t=1700000000000");
        // A listen_url that already has a query gets the time appended with "&", not "?".
        QTest::newRow("with a query") << stream + QStringLiteral("?sid=1") << false
                                      << stream + QStringLiteral("?sid=1&t=1700000000000");
        // Addresses that are not web addresses are ignored, and the home stream plays instead.
        QTest::newRow("a local file") << QStringLiteral("file:///etc/passwd") << false << home;
        QTest::newRow("another scheme") << QStringLiteral("rtsp://x/s") << false << home;
        // A failed fetch names no stream, so the home stream plays.
        QTest::newRow("fetch failed") << stream << true << home;
    }

    void streamChoice()
    {
        QFETCH(QString, listenUrl);
        QFETCH(bool, fails);
        QFETCH(QString, played);

        Radio radio(m_server);
        listenUrl.replace(QStringLiteral("{base}"), radio.base);
        played.replace(QStringLiteral("{base}"), radio.base);
        // With 500 the body is sent but the station's fetch counts as failed.
        m_server.setNextAnswer({.path = bruchwellePath,
                                .status = fails ? 500 : 200,
                                .body = partnerAnswer(QStringLiteral("Hafenkante"), listenUrl)});
        radio.preferences.setString(RadioNotifier::defaultStationKey, QStringLiteral("bruchwelle"));
        LogCapture log;
        radio.start();
        // A failed fetch changes no record, so the test waits for the log line instead of a title.
        if (fails)
            QTRY_VERIFY(
                !log.linesWithTag(QStringLiteral("[Radio] now playing of bruchwelle failed")).isEmpty());
        else
            QTRY_COMPARE(radio.notifier->state().nowPlaying.title, QStringLiteral("Hafenkante"));
        radio.notifier->toggle();
        QTRY_VERIFY(radio.notifier->state().isPlaying);
        QCOMPARE(radio.player->sources, QList<QUrl>{QUrl(played)});
    }

    void switchToTheSelectedStationDoesNothing()
    {
        Radio radio(m_server);
        radio.startPlaying();
        // A snapshot of the player's calls so far, to show the switch adds none.
        const QStringList calls = radio.player->log;
        radio.run(radio.notifier->switchStation(0));
        QCOMPARE(radio.player->log, calls);
        QCOMPARE(m_server.requests().size(), 1);
        // A switch to the selected station stores nothing, and playback goes on.
        QVERIFY(!radio.preferences.containsKey(RadioNotifier::defaultStationKey));
        QVERIFY(radio.notifier->state().isPlaying);
    }

    void switchWhilePausedFetchesWithoutPlaying()
    {
        Radio radio(m_server);
        radio.startPlaying();
        radio.notifier->toggle();
        QTRY_VERIFY(!radio.notifier->state().isPlaying);
        // Paused, the switch fetches Kellerfunk's record but does not start the player.
        radio.run(radio.notifier->switchStation(1));
        QCOMPARE(radio.notifier->state().selectedIndex, 1);
        QCOMPARE(radio.notifier->state().nowPlaying.title, QStringLiteral("Feuchte Wände"));
        QCOMPARE(radio.handler.mediaItem().title, QStringLiteral("Feuchte Wände"));
        QCOMPARE(m_server.requests(kellerfunkPath).size(), 1);
        // Still the one source from the first play.
        QCOMPARE(radio.player->sources.size(), 1);
        QVERIFY(!radio.notifier->state().isPlaying);
        QCOMPARE(radio.preferences.getString(RadioNotifier::defaultStationKey), QStringLiteral("kellerfunk"));
        // The switch left the player without a source: a play from the system controls starts
        // the new station.
        radio.controls.send(QStringLiteral("play"));
        QTRY_VERIFY(radio.notifier->state().isPlaying);
        // The second clock reading, since the earlier play took the first; the server's Kellerfunk
        // answer names this stream.
        QCOMPARE(radio.player->sources.constLast(),
                 QUrl(radio.base + QStringLiteral("/listen/kellerfunk/radio.mp3?t=1700000001000")));
    }

    // Until its first answer a station shows its own name and tagline.
    void switchShowsTheStationUntilItsAnswer()
    {
        Radio radio(m_server);
        radio.startAtHome();
        m_server.setNextAnswer(
            {.path = kellerfunkPath, .body = partnerAnswer(QStringLiteral("Später"), {}), .delayMs = 500});
        // The returned task is not awaited; the switch goes on in the event loop.
        radio.notifier->switchStation(1);
        // Before the answer the record is NowPlaying::unknown with the station's name and the
        // tagline from the station table.
        QCOMPARE(
            radio.notifier->state().nowPlaying,
            NowPlaying::unknown(QStringLiteral("Kellerfunk"), QStringLiteral("Punk · Hardcore · Metal")));
        QTRY_COMPARE(radio.notifier->state().nowPlaying.title, QStringLiteral("Später"));
    }

    void burstPlaysOnlyTheLastTarget()
    {
        Radio radio(m_server);
        radio.startPlaying();
        const QString bruchwelleStream = radio.base + QStringLiteral("/listen/bruchwelle/radio.mp3");
        // Both answers are delayed, so the second switch starts before either arrives.
        m_server.setNextAnswer(
            {.path = kellerfunkPath, .body = partnerAnswer(QStringLiteral("K"), {}), .delayMs = 300});
        m_server.setNextAnswer({.path = bruchwellePath,
                                .body = partnerAnswer(QStringLiteral("B"), bruchwelleStream),
                                .delayMs = 300});
        radio.notifier->switchStation(1);
        radio.notifier->switchStation(2);
        // Right after the switches nothing plays: playback stopped for the switch.
        QVERIFY(!radio.notifier->state().isPlaying);
        QTRY_VERIFY(radio.notifier->state().isPlaying);
        QCOMPARE(radio.notifier->state().selectedIndex, 2);
        // Two sources in all: the start play and Bruchwelle; Kellerfunk was never played.
        QCOMPARE(radio.player->sources.size(), 2);
        QCOMPARE(radio.player->sources.constLast(),
                 QUrl(bruchwelleStream + QStringLiteral("?t=1700000001000")));
        // Waits until Kellerfunk's delayed answer has been sent, so the next check covers it
        // arriving late.
        QTRY_COMPARE(m_server.requests(kellerfunkPath).first()[u"status"].toInt(), 200);
        // The late answer started no play.
        QCOMPARE(radio.player->sources.size(), 2);
    }

    void answerOfAStationNoLongerSelectedIsDropped()
    {
        // A 5 s limit keeps the held request from timing out before the test releases it.
        Radio radio(m_server, {.requestLimit = 5s});
        radio.startAtHome();
        m_server.setNextAnswer(
            {.path = kellerfunkPath, .body = partnerAnswer(QStringLiteral("Zu spät"), {}), .held = true});
        LogCapture log;
        radio.notifier->switchStation(1);
        radio.run(radio.notifier->switchStation(2));
        // The awaited switch to Bruchwelle is complete while Kellerfunk's answer is still held.
        QCOMPARE(radio.notifier->state().nowPlaying.title, QStringLiteral("Hafenkante"));
        QTRY_COMPARE(m_server.requests(kellerfunkPath).size(), 1);
        QCOMPARE(m_server.releaseHeld(), 1);
        // Kellerfunk's answer arrives after Bruchwelle was selected, and the notifier logs it as
        // dropped instead of showing it.
        QTRY_VERIFY(
            !log.linesWithTag(QStringLiteral("[Radio] dropped the now playing of kellerfunk")).isEmpty());
        QCOMPARE(radio.notifier->state().nowPlaying.title, QStringLiteral("Hafenkante"));
        QCOMPARE(radio.handler.mediaItem().title, QStringLiteral("Hafenkante"));
    }

    void hungNowPlayingStillLetsTheSwitchPlay()
    {
        // 300 ms ends the Kellerfunk request long before its 5000 ms answer.
        Radio radio(m_server, {.requestLimit = 300ms});
        radio.startPlaying();
        m_server.setNextAnswer({.path = kellerfunkPath, .delayMs = 5000});
        radio.run(radio.notifier->switchStation(1));
        QTRY_VERIFY(radio.notifier->state().isPlaying);
        // Kellerfunk has no stream of its own and nothing named one: the home stream.
        QCOMPARE(radio.player->sources.constLast(), QUrl(radio.homeStream(1700000001000)));
        // With no answer the record stays the unknown one with the station's name.
        QCOMPARE(radio.notifier->state().nowPlaying.title, QStringLiteral("Kellerfunk"));
    }

    void unplayableStreamEndsTheLoading()
    {
        Radio radio(m_server);
        radio.startAtHome();
        // Opening any source now fails with this message.
        radio.player->openError = QStringLiteral("Not Found");
        QList<bool> loading;
        connect(radio.notifier.get(), &RadioNotifier::stateChanged, this,
                [&] { loading << radio.notifier->state().isLoading; });
        radio.notifier->toggle();
        QTRY_VERIFY(!radio.notifier->state().isLoading);
        // The play did enter loading, and the failed open ended it.
        QVERIFY(loading.contains(true));
        QVERIFY(!radio.notifier->state().isPlaying);
        // The failed open never reached a play call.
        QVERIFY(!radio.player->log.contains(QStringLiteral("play")));
    }

    // A rejected answer keeps the record; nothing changes, nothing is announced.
    void rejectedAnswerKeepsTheRecord()
    {
        Radio radio(m_server, {.pollInterval = 200ms});
        LogCapture log;
        radio.startAtHome();
        // A fractional duration, which the reader rejects, so the next poll fails.
        m_server.setNextAnswer({.path = homePath,
                                .body = QJsonObject{{QStringLiteral("now_playing"),
                                                     QJsonObject{{QStringLiteral("duration"), 215.5}}}}});
        QSignalSpy changes(radio.notifier.get(), &RadioNotifier::stateChanged);
        // Taken after startAtHome, so only media items sent by the rejected poll would count.
        const int mediaItems = int(radio.controls.mediaItems.size());
        QTRY_VERIFY(
            !log.linesWithTag(QStringLiteral("[Radio] now playing of radio-kalvory failed")).isEmpty());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(radio.notifier->state().nowPlaying.title, QStringLiteral("Schicht im Schacht"));
        QCOMPARE(radio.controls.mediaItems.size(), mediaItems);
    }

    // The poll asks the selected station only, and an unchanged answer announces nothing.
    void pollAsksTheSelectedStation()
    {
        Radio radio(m_server, {.pollInterval = 50ms});
        radio.startAtHome();
        QSignalSpy changes(radio.notifier.get(), &RadioNotifier::stateChanged);
        // Four or more home requests show the poll has run several times.
        QTRY_VERIFY(m_server.requests(homePath).size() >= 4);
        // One snapshot: the poll goes on while the test reads.
        const QJsonArray requests = m_server.requests();
        for (const QJsonValue &request : requests)
            QCOMPARE(request[u"path"].toString(), homePath);
        // The poll got the same answer each time, so nothing was announced.
        QCOMPARE(changes.size(), 0);
    }

    // A station that is slow to answer is not asked again meanwhile.
    void pollSkipsAStationStillAnswering()
    {
        // 10 s keeps the held request open through the polls that follow.
        Radio radio(m_server, {.pollInterval = 50ms, .requestLimit = 10s});
        m_server.setNextAnswer({.path = homePath, .body = QJsonObject{}, .held = true});
        LogCapture log;
        radio.start();
        // The skips count only once the held request has reached the double: a busy machine can
        // let the client skip several polls while its request is still on the way.
        QTRY_COMPARE(m_server.requests(homePath).size(), 1);
        // Skips logged before this point are left out of the count.
        const qsizetype skips = log.linesWithTag(QStringLiteral("[Radio] poll skips radio-kalvory")).size();
        QTRY_VERIFY(log.linesWithTag(QStringLiteral("[Radio] poll skips radio-kalvory")).size() >= skips + 3);
        // Still the one request: each poll saw it unanswered and skipped.
        QCOMPARE(m_server.requests(homePath).size(), 1);
        QCOMPARE(m_server.releaseHeld(), 1);
    }

    // A notifier that goes takes its unanswered request along instead of leaving it running.
    void goneNotifierAbortsItsRequest()
    {
        // 60 s means only destroying the notifier can end the request during the test.
        Radio radio(m_server, {.requestLimit = 60s});
        m_server.setNextAnswer({.path = homePath, .body = QJsonObject{}, .held = true});
        radio.start();
        QTRY_COMPARE(m_server.requests(homePath).size(), 1);
        LogCapture log;
        // Destroying the notifier aborts its held request and logs one failure line with the abort
        // message.
        radio.notifier.reset();
        QCOMPARE(
            log.linesWithTag(QStringLiteral("[Radio] now playing of radio-kalvory failed:")),
            QStringList{QStringLiteral("[Radio] now playing of radio-kalvory failed: Anfrage abgebrochen")});
        // The server sees the client close the request.
        QTRY_VERIFY(m_server.requests(homePath).first()[u"clientClosed"].toBool());
        QCOMPARE(m_server.releaseHeld(), 1);
    }

    void playbackStateDrivesTheRadioState()
    {
        Radio radio(m_server);
        radio.startPlaying();
        // No QTRY here: the notifier's state changes as soon as the player's state is set.
        radio.player->setStates(AudioStreamPlayer::ProcessingState::Buffering, false);
        // Buffering while not playing counts as loading.
        QVERIFY(radio.notifier->state().isLoading);
        QVERIFY(!radio.notifier->state().isPlaying);
        // Buffering while playing counts as playing, not loading.
        radio.player->setStates(AudioStreamPlayer::ProcessingState::Buffering, true);
        QVERIFY(!radio.notifier->state().isLoading);
        QVERIFY(radio.notifier->state().isPlaying);
        // Completed ends both playing and loading.
        radio.player->setStates(AudioStreamPlayer::ProcessingState::Completed, false);
        QVERIFY(!radio.notifier->state().isLoading);
        QVERIFY(!radio.notifier->state().isPlaying);
    }

    void artUrlIsAWebAddressOrEmpty_data()
    {
        QTest::addColumn<QJsonValue>("art");
        QTest::addColumn<QString>("artUrl");
        QTest::newRow("https") << QJsonValue(QStringLiteral("https://x/c.png")) << "https://x/c.png";
        // Only web addresses are kept; a local file gives an empty artUrl.
        QTest::newRow("file") << QJsonValue(QStringLiteral("file:///etc/passwd")) << "";
        QTest::newRow("none") << QJsonValue() << "";
    }

    void artUrlIsAWebAddressOrEmpty()
    {
        QFETCH(QJsonValue, art);
        QFETCH(QString, artUrl);
        QJsonObject song{{QStringLiteral("title"), QStringLiteral("T")}};
        // QJsonValue() is null, not undefined, so the "none" row still adds an art key holding
        // null.
        if (!art.isUndefined())
            song.insert(QStringLiteral("art"), art);
        // Queued before the Radio exists, so its first fetch gets this answer.
        m_server.setNextAnswer({.path = homePath,
                                .body = QJsonObject{{QStringLiteral("now_playing"),
                                                     QJsonObject{{QStringLiteral("song"), song}}}}});
        Radio radio(m_server);
        radio.start();
        QTRY_COMPARE(radio.notifier->state().nowPlaying.title, QStringLiteral("T"));
        QCOMPARE(radio.notifier->artUrl(), artUrl);
    }

    void setDefaultStationStoresAndSwitches()
    {
        Radio radio(m_server);
        radio.startAtHome();
        // Station 0 is already selected: the id is stored but no request is made.
        radio.run(radio.notifier->setDefaultStation(0));
        QCOMPARE(radio.preferences.getString(RadioNotifier::defaultStationKey),
                 QStringLiteral("radio-kalvory"));
        QCOMPARE(m_server.requests().size(), 1);
        // Station 2 is stored and switched to.
        radio.run(radio.notifier->setDefaultStation(2));
        QCOMPARE(radio.preferences.getString(RadioNotifier::defaultStationKey), QStringLiteral("bruchwelle"));
        QCOMPARE(radio.notifier->state().selectedIndex, 2);
        // 7 names no station, so the selection stays on 2.
        radio.run(radio.notifier->setDefaultStation(7));
        QCOMPARE(radio.notifier->state().selectedIndex, 2);
    }

private:
    // One server for the class; each test builds its own Radio against it.
    TestServer m_server;
};

// Only the event loop is needed, no windows.
QTEST_GUILESS_MAIN(TestRadioNotifier)
#include "tst_radio_notifier.moc"
