// Measures how long the radio takes from a press of its play button to "playing": the notifier
// chooses the address, the GStreamer player opens the test double's stream into a sink that keeps
// time without sound, and the playback state comes back. The first press also loads the stream
// player library and starts GStreamer. Run by hand: bin/bench_radio_toggle

#include "api/api_client.h"
#include "api/app_server.h"
#include "memory_preferences.h"
#include "providers/radio_notifier.h"
#include "services/audio_streams_service.h"
#include "services/radio/radio_audio_handler.h"
#include "test_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTest>

class BenchRadioToggle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        const QString base = m_server.baseUrl();
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, base);
        m_api = std::make_unique<ApiClient>(*m_appServer);
        m_handler =
            std::make_unique<RadioAudioHandler>(m_streams.createPlayer(QStringLiteral("lumtra/bench")));
        m_notifier = std::make_unique<RadioNotifier>(RadioNotifier::Dependencies{
            .api = *m_api,
            .audioHandler = *m_handler,
            .preferences = &m_preferences,
            .stations = radioStations({.home = base,
                                       .kellerfunk = base + QStringLiteral("/kellerfunk"),
                                       .bruchwelle = base + QStringLiteral("/bruchwelle")})});
        QTRY_COMPARE(m_notifier->state().nowPlaying.title, QStringLiteral("Schicht im Schacht"));
    }

    void firstPress()
    {
        qInfo().noquote() << "first press, library and GStreamer included:" << press() << "ms";
    }

    void laterPresses()
    {
        QBENCHMARK
        {
            press();
        }
    }

private:
    // Press to play, wait for "playing", press to pause; the time to "playing" in milliseconds.
    qint64 press()
    {
        QElapsedTimer clock;
        clock.start();
        m_notifier->toggle();
        if (!QTest::qWaitFor([this] { return m_notifier->isPlaying(); }, 10000))
            qFatal("the radio did not play");
        const qint64 elapsed = clock.elapsed();
        m_notifier->toggle();
        if (!QTest::qWaitFor([this] { return !m_notifier->isPlaying(); }, 10000))
            qFatal("the radio did not pause");
        return elapsed;
    }

    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
    MemoryPreferences m_preferences;
    AudioStreamsService m_streams{{.sink = QStringLiteral("fakesink sync=true")}};
    std::unique_ptr<RadioAudioHandler> m_handler;
    std::unique_ptr<RadioNotifier> m_notifier;
};

QTEST_GUILESS_MAIN(BenchRadioToggle)
#include "bench_radio_toggle.moc"
