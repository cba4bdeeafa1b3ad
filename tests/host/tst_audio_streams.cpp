/*
 * Drives players made by AudioStreamsService against the test server's stations, through a
 * fakesink synced to the clock so that playback takes real time without a sound device. Each test
 * starts with a reset server and may set a station's stream mode through the control endpoint.
 * setSource is awaited with QCoro::waitFor; an empty string means the source opened, and any other
 * string is the error. StateLog keeps the sequence of states, and the server's request log shows
 * what the player sent and when it closed the connection.
 */
#include "services/audio_streams_service.h"
#include "test_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using ProcessingState = AudioStreamPlayer::ProcessingState;

namespace {

const QString userAgent = QStringLiteral("lumtra/9.9.9 (Macintosh)");

// Every state a player went through, as "<processing> <playing|paused>".
class StateLog
{
public:
    // Each stateChanged reads the player's current state rather than signal arguments, so a line
    // shows the state as it was when the signal arrived.
    explicit StateLog(AudioStreamPlayer &player) : m_player(player)
    {
        QObject::connect(&player, &AudioStreamPlayer::stateChanged, &player, [this] { record(); });
    }

    QStringList lines;

private:
    void record()
    {
        const QString processing = QString::fromLatin1(
            QMetaEnum::fromType<ProcessingState>().valueToKey(int(m_player.processingState())));
        // A line reads, for example, "Ready playing" or "Idle paused".
        lines << processing + (m_player.playing() ? QStringLiteral(" playing") : QStringLiteral(" paused"));
    }

    AudioStreamPlayer &m_player;
};

} // namespace

// The radio's stream player on GStreamer, against the test double's streams, into a sink that
// keeps time without sound.
class TestAudioStreams : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    // Clears request logs and station modes, so what one test set up does not reach the next.
    void init() { m_server.reset(); }

    void playsPausesAndStops()
    {
        const std::unique_ptr<AudioStreamPlayer> player = m_service.createPlayer(userAgent);
        StateLog states(*player);
        // An empty string means the open succeeded.
        QCOMPARE(QCoro::waitFor(player->setSource(
                     stream(QStringLiteral("radio-kalvory"), QStringLiteral("?t=1700000000123")))),
                 QString());
        // The first recorded change is the open starting, before anything has been played.
        QCOMPARE(states.lines.constFirst(), QStringLiteral("Loading paused"));
        QCOMPARE(player->processingState(), ProcessingState::Ready);

        const QJsonArray requests = m_server.requests(QStringLiteral("/listen/radio-kalvory/radio.mp3"));
        QCOMPARE(requests.size(), 1);
        // The user agent given to createPlayer reaches the server as the request header.
        QCOMPARE(requests.first()[u"headers"][u"user-agent"].toString(), userAgent);
        // The query added to the URL reaches the server unchanged.
        QCOMPARE(requests.first()[u"query"].toObject(),
                 (QJsonObject{{QStringLiteral("t"), QStringLiteral("1700000000123")}}));

        player->play();
        QVERIFY(player->playing());
        QCOMPARE(player->processingState(), ProcessingState::Ready);
        player->pause();
        QVERIFY(!player->playing());
        player->play();
        QVERIFY(player->playing());
        player->stop();
        QCOMPARE(player->processingState(), ProcessingState::Idle);
        QVERIFY(!player->playing());
        // After the stop the last recorded state is Idle and paused.
        QCOMPARE(states.lines.constLast(), QStringLiteral("Idle paused"));
        // The stream stays closed after the stop.
        QTRY_VERIFY(m_server.requests(QStringLiteral("/listen/radio-kalvory/radio.mp3"))
                        .first()[u"clientClosed"]
                        .toBool());
    }

    void unplayableStreams_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("404") << "missing";
        QTest::newRow("silent after the headers") << "silent";
    }

    void unplayableStreams()
    {
        QFETCH(QString, mode);
        // "missing" makes the station answer 404 and "silent" sends headers but no audio; in both
        // cases setSource must return an error and leave the player Idle and not playing.
        m_server.control("POST", QStringLiteral("/__test/stations/stream"),
                         QJsonObject{{QStringLiteral("station"), QStringLiteral("kellerfunk")},
                                     {QStringLiteral("mode"), mode}});
        const std::unique_ptr<AudioStreamPlayer> player = m_service.createPlayer(userAgent);
        const QString error = QCoro::waitFor(player->setSource(stream(QStringLiteral("kellerfunk"))));
        QVERIFY(!error.isEmpty());
        QCOMPARE(player->processingState(), ProcessingState::Idle);
        QVERIFY(!player->playing());
    }

    void streamEndCompletesPlayback()
    {
        // The station ends its stream after 1000 ms; the 15-second wait leaves room for connecting
        // and buffering before Completed.
        m_server.control("POST", QStringLiteral("/__test/stations/stream"),
                         QJsonObject{{QStringLiteral("station"), QStringLiteral("bruchwelle")},
                                     {QStringLiteral("mode"), QStringLiteral("end")},
                                     {QStringLiteral("afterMs"), 1000}});
        const std::unique_ptr<AudioStreamPlayer> player = m_service.createPlayer(userAgent);
        QCOMPARE(QCoro::waitFor(player->setSource(stream(QStringLiteral("bruchwelle")))), QString());
        player->play();
        QTRY_COMPARE_WITH_TIMEOUT(player->processingState(), ProcessingState::Completed, 15000);
        QVERIFY(!player->playing());
    }

    // A newer source or a clear ends an open that still waits, with a reason.
    void newerSourceEndsTheOpenInProgress()
    {
        m_server.control("POST", QStringLiteral("/__test/stations/stream"),
                         QJsonObject{{QStringLiteral("station"), QStringLiteral("kellerfunk")},
                                     {QStringLiteral("mode"), QStringLiteral("silent")}});
        const std::unique_ptr<AudioStreamPlayer> player = m_service.createPlayer(userAgent);
        // Both opens start before either is awaited: the second ends the first, whose result must
        // be a non-empty reason, while the second opens normally.
        QCoro::Task<QString> first = player->setSource(stream(QStringLiteral("kellerfunk")));
        QCoro::Task<QString> second = player->setSource(stream(QStringLiteral("radio-kalvory")));
        QVERIFY(!QCoro::waitFor(std::move(first)).isEmpty());
        QCOMPARE(QCoro::waitFor(std::move(second)), QString());
        // After clearSource the player is Idle, and play without a source leaves it not playing.
        player->clearSource();
        QCOMPARE(player->processingState(), ProcessingState::Idle);
        player->play();
        QVERIFY(!player->playing());
    }

private:
    QUrl stream(const QString &station, const QString &query = {}) const
    {
        // The query is appended as it is, so it must start with "?".
        return QUrl(m_server.baseUrl() + QStringLiteral("/listen/%1/radio.mp3").arg(station) + query);
    }

    TestServer m_server;
    // sync=true makes the fakesink consume buffers at playback speed.
    AudioStreamsService m_service{
        {.sink = QStringLiteral("fakesink sync=true"), .silenceLimit = std::chrono::seconds(2)}};
};

QTEST_GUILESS_MAIN(TestAudioStreams)
#include "tst_audio_streams.moc"
