/*
 * Checks the holders around the radio against a local test server: an AsyncValue that fetches the
 * now-playing record of the three stations in one run, the normalised streamer keys and the
 * catalog built from a streamer list, and a provider read with no audio handler. initTestCase
 * starts the server once and builds the AppServer, ApiClient and station table that the tests
 * share. init resets the server before each test, so request counts start afresh. Held answers let
 * a test see requests in flight, so the checks run in order: count the requests, release them,
 * then wait for the holder.
 */
#include "api/api_client.h"
#include "api/app_server.h"
#include "app_radio.h"
#include "log_capture.h"
#include "providers/all_now_playing.h"
#include "providers/app_providers.h"
#include "providers/async_value.h"
#include "providers/radio_notifier.h"
#include "providers/streamer_catalog.h"
#include "services/radio/radio_audio_handler.h"
#include "test_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTest>

namespace {

// Builds a StreamerInfo from the four fields the catalog test varies; linked defaults to an empty
// optional, and the Linked selection below also treats an empty string as unlinked.
StreamerInfo streamer(qint64 id, const QString &stationId, const QString &name,
                      std::optional<QString> linked = {})
{
    StreamerInfo info;
    info.id = id;
    info.stationId = stationId;
    info.name = name;
    info.linkedUserId = std::move(linked);
    return info;
}

} // namespace

// The holders around the radio: every station's record, the streamer maps, the audio handler.
class TestRadioHolders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        // Every request goes to the test server's base URL, so the station URLs resolve to paths
        // the server knows.
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
        m_api = std::make_unique<ApiClient>(*m_appServer);
        // The tests below expect three stations in this table, in the order radio-kalvory,
        // kellerfunk, bruchwelle.
        m_stations = doubleRadioStations(m_server.baseUrl());
    }
    void init() { m_server.reset(); }

    // All three leave before any answer; a failed station shows the default record.
    void allNowPlayingAsksAllStationsAtOnce()
    {
        // Builds the nested now_playing.song.title shape that the reader takes the title from.
        const auto song = [](const char *title) {
            return QJsonObject{
                {QStringLiteral("now_playing"),
                 QJsonObject{{QStringLiteral("song"), QJsonObject{{QStringLiteral("title"), title}}}}}};
        };
        // held keeps the answer back until releaseHeld, so the test can see all three requests
        // outstanding together before any is answered.
        m_server.setNextAnswer(
            {.path = QStringLiteral("/api/nowplaying/radio-kalvory"), .body = song("Eins"), .held = true});
        // A 500 from one station must not fail the run; that station gets the default record
        // instead.
        m_server.setNextAnswer(
            {.path = QStringLiteral("/kellerfunk/api/nowplaying"), .status = 500, .held = true});
        // The partner path answers with an array that wraps the record, the same shape
        // partnerAnswer uses in the notifier tests.
        m_server.setNextAnswer({.path = QStringLiteral("/bruchwelle/api/nowplaying"),
                                .body = QJsonArray{song("Drei")},
                                .held = true});
        // Nothing is started explicitly: the test expects the three requests right after
        // construction, so the holder runs its factory when built and passes the cancellation it
        // later uses to abort.
        AsyncValue<NowPlayingByStation> holder(
            [api = m_api.get(), stations = m_stations](RequestCancellation cancellation) {
                return fetchAllNowPlaying(api, stations, cancellation);
            });
        // Three requests while every answer is held means the stations were asked at once rather
        // than one after another.
        QTRY_COMPARE(m_server.requests().size(), 3);
        for (const QJsonValue &request : m_server.requests())
            QVERIFY(request[u"status"].isNull());
        QCOMPARE(m_server.releaseHeld(), 3);

        QTRY_VERIFY(!holder.loading());
        const NowPlayingByStation records = holder.value().value();
        QCOMPARE(records.size(), 3);
        // The order follows the station table, not the order in which answers arrived.
        QCOMPARE(records[0].first, QStringLiteral("radio-kalvory"));
        QCOMPARE(records[0].second.title, QStringLiteral("Eins"));
        QCOMPARE(records[1].first, QStringLiteral("kellerfunk"));
        QCOMPARE(records[1].second, NowPlaying::defaultRecord());
        QCOMPARE(records[2].first, QStringLiteral("bruchwelle"));
        QCOMPARE(records[2].second.title, QStringLiteral("Drei"));
        // Only one station failed, and that failure is folded into its record, so the holder
        // reports no error.
        QVERIFY(!holder.error());
    }

    // A new run aborts the requests of the run it replaces.
    void invalidationAbortsTheSupersededRun()
    {
        // Only the home answer is held; the two partner requests get the server's usual answers.
        m_server.setNextAnswer({.path = QStringLiteral("/api/nowplaying/radio-kalvory"),
                                .body = QJsonObject{{QStringLiteral("now_playing"), QJsonObject{}}},
                                .held = true});
        AsyncValue<NowPlayingByStation> holder(
            [api = m_api.get(), stations = m_stations](RequestCancellation cancellation) {
                return fetchAllNowPlaying(api, stations, cancellation);
            });
        QTRY_COMPARE(m_server.requests().size(), 3);
        // invalidate starts a new run while the old one still waits on the held home request.
        holder.invalidate();
        // clientClosed on the held request shows the superseded run aborted it instead of leaving
        // it open.
        QTRY_VERIFY(m_server.requests(QStringLiteral("/api/nowplaying/radio-kalvory"))
                        .first()[u"clientClosed"]
                        .toBool());
        QTRY_VERIFY(!holder.loading());
        // The new run's home request is not held and gets the server's usual home record, so the
        // holder ends with that title.
        QCOMPARE(holder.value()->constFirst().second.title, QStringLiteral("Schicht im Schacht"));
        // The aborted request still sits held on the server; releasing it leaves nothing held for
        // later tests.
        QCOMPARE(m_server.releaseHeld(), 1);
    }

    // The key is the trimmed, lower-cased station id and name joined by a colon; inner spaces
    // stay.
    void streamerKeys_data()
    {
        QTest::addColumn<QString>("stationId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "kellerfunk"
                               << "DJ Testpogo"
                               << "kellerfunk:dj testpogo";
        // " Kellerfunk " and "  DJ TESTPOGO " both lose their outer blanks and capitals and meet
        // the plain row's key.
        QTest::newRow("blanks and case") << " Kellerfunk "
                                         << "  DJ TESTPOGO "
                                         << "kellerfunk:dj testpogo";
        // Lower-casing covers letters beyond ASCII: Ä becomes ä.
        QTest::newRow("umlaut") << "bruchwelle"
                                << "Ärger"
                                << "bruchwelle:ärger";
    }

    void streamerKeys()
    {
        QFETCH(QString, stationId);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(streamerKey(stationId, name), key);
    }

    void catalogKeepsTheLaterOfTwinsAndLinksOnlyLinked()
    {
        // Streamers 1 and 2 normalise to the same key kellerfunk:dj testpogo; 3 has the same name
        // on another station, so its key differs.
        const QList<StreamerInfo> streamers{
            streamer(1, QStringLiteral("kellerfunk"), QStringLiteral("DJ Testpogo"), QStringLiteral("u-1")),
            streamer(2, QStringLiteral("kellerfunk"), QStringLiteral("dj testpogo ")),
            streamer(3, QStringLiteral("bruchwelle"), QStringLiteral("DJ Testpogo"), QStringLiteral("")),
            streamer(4, QStringLiteral("radio-kalvory"), QStringLiteral("Dosenbier"), QStringLiteral("u-4")),
        };
        // Every keeps one entry per key, the later of the twins, so 2 replaces 1: three keys for
        // four streamers.
        const StreamerCatalog every = streamerCatalog(streamers, StreamerSelection::Every);
        QCOMPARE(every.size(), 3);
        QCOMPARE(every.value(QStringLiteral("kellerfunk:dj testpogo")).id, 2);
        QCOMPARE(every.value(QStringLiteral("bruchwelle:dj testpogo")).id, 3);

        // An unlinked twin does not hide the linked one.
        const StreamerCatalog linked = streamerCatalog(streamers, StreamerSelection::Linked);
        // Linked drops 2, which has no linked user, and 3, whose linked id is empty, before twins
        // are merged, so 1 survives with 4.
        QCOMPARE(linked.size(), 2);
        QCOMPARE(linked.value(QStringLiteral("kellerfunk:dj testpogo")).id, 1);
        QCOMPARE(linked.value(QStringLiteral("radio-kalvory:dosenbier")).id, 4);
    }

    // Without start-up's handler the radio cannot be made: a failed read, logged, no crash.
    void audioHandlerWithoutOverrideFails()
    {
        // A fresh container with no overrides, so audioHandlerProvider has nothing to return.
        ProviderContainer container;
        // Created before the reads so it catches the line the failed read logs.
        LogCapture log;
        const ApiResult<RadioAudioHandler *> handler = container.read(audioHandlerProvider);
        QVERIFY(!handler.ok());
        QCOMPARE(handler.error(), QStringLiteral("audioHandlerProvider not overridden"));
        // The radio depends on the handler, so its read fails as well instead of crashing.
        QVERIFY(!container.read(radioProvider).ok());
        QVERIFY(log.lines().contains(QStringLiteral("[Providers] audioHandlerProvider not overridden")));
    }

private:
    TestServer m_server;
    QNetworkAccessManager m_network;
    // Declared after m_network and before m_api, so destruction takes the ApiClient down first,
    // then the AppServer, then the network manager they refer to.
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
    RadioStationTable m_stations;
};

// The tests need an event loop but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestRadioHolders)
#include "tst_radio_holders.moc"
