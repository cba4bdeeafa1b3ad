/*
 * Tests RadioFullPlayerState against the REST test double run by ChatRestFixture. Before each
 * case, init signs Alice in and builds an audio handler over a fake player. It also sets up a
 * RadioNotifier on three stations rooted at the double's base URL, switched to station 2, and a
 * provider container whose streamer catalog is fetched through the chat service. open() then
 * builds the state under test, which records opened locations in m_opened. Cases count the
 * requests the double saw, follow the subscribe chip's busy and subscribed flags, drop late
 * answers after close and defer the shortcuts. Others change pages while playing and call the
 * static helpers for drag, page index and page texts.
 */
#include "api/api_client.h"
#include "chat_rest_fixture.h"
#include "fake_audio_streams.h"
#include "providers/app_providers.h"
#include "providers/provider_container.h"
#include "services/radio/radio_audio_handler.h"
#include "widgets/radio_full_player.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

// A station for the page-text cases; its URLs stay empty because nothing is fetched for it.
const RadioStation bruchwelle{.id = QStringLiteral("bruchwelle"),
                              .name = QStringLiteral("Bruchwelle"),
                              .tagline = QStringLiteral("Hafenpunk rund um die Uhr"),
                              .nowPlayingUrl = {},
                              .streamUrl = {}};

// Only the title and artist are set; every other field keeps its default.
NowPlaying record(const QString &title, const QString &artist)
{
    NowPlaying nowPlaying;
    nowPlaying.title = title;
    nowPlaying.artist = artist;
    return nowPlaying;
}

using F = ChatRestFixture;
using ProcessingState = AudioStreamPlayer::ProcessingState;

const QString subscribePath = QStringLiteral("/api/streamers/1/subscribe");
const QString streamersPath = QStringLiteral("/api/streamers");

} // namespace

// The full radio player: dragging it, closing it, the page under the middle, the texts of a
// station's page, the streamer on air with its chip and the shortcuts, against the double.
class TestRadioFullPlayer : public QObject
{
    Q_OBJECT

private slots:
    // The double is started once for all cases; on failure its error text is reported.
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server.errorText())); }

    // Signed in as Alice, the radio on Bruchwelle, live with "DJ Testpogo", streamer 1.
    void init()
    {
        // Each case starts from fresh fixture state and freshly built services.
        m_fixture.reset();
        m_api = std::make_unique<ApiClient>(*m_fixture.appServer);
        m_chat = m_fixture.makeService();
        QVERIFY(m_fixture.signIn(*m_chat, F::aliceToken, F::aliceId));
        m_player = new FakeAudioStreamPlayer(QStringLiteral("ua"));
        m_handler = std::make_unique<RadioAudioHandler>(std::unique_ptr<AudioStreamPlayer>(m_player));
        const QString base = m_fixture.server.baseUrl();
        m_radio = std::make_unique<RadioNotifier>(RadioNotifier::Dependencies{
            .api = *m_api,
            .audioHandler = *m_handler,
            .preferences = &m_fixture.preferences,
            .stations = radioStations({.home = base,
                                       .kellerfunk = base + QStringLiteral("/kellerfunk"),
                                       .bruchwelle = base + QStringLiteral("/bruchwelle")})});
        // Index 2 is Bruchwelle. The wait ends once its now-playing data names the streamer, so
        // every case starts live.
        QCoro::waitFor(m_radio->switchStation(2));
        QTRY_COMPARE(m_radio->state().nowPlaying.streamerName, QStringLiteral("DJ Testpogo"));
        ChatService *chat = m_chat.get();
        m_container = std::make_unique<ProviderContainer>();
        // The catalog is fetched through the signed-in chat service with every streamer selected,
        // so the requests reach the double.
        m_container->overrideWith(streamerCatalogProvider, [chat](ProviderContainer &) {
            return std::make_unique<AsyncValue<StreamerCatalog>>(
                [chat](RequestCancellation) { return fetchStreamerCatalog(chat, StreamerSelection::Every); });
        });
        m_opened.clear();
        // The recorded requests from the setup are dropped here, so a case counts only what the
        // state itself sends.
        m_fixture.server.reset();
    }

    void cleanup()
    {
        // Torn down in reverse order of dependence: the state points at the radio, container and
        // chat; the radio refers to the handler and the API client.
        m_state.reset();
        m_container.reset();
        m_radio.reset();
        m_handler.reset();
        m_chat.reset();
        m_api.reset();
    }

    // Opening fetches the catalog once and nothing else; the chip offers the subscription.
    void onAirRow()
    {
        open();
        QCOMPARE(m_state->page(), 2);
        QCOMPARE(m_state->pageName(), QStringLiteral("Bruchwelle"));
        QVERIFY(m_state->live());
        // The on-air name is shown upper-cased.
        QCOMPARE(m_state->onAirName(), QStringLiteral("DJ TESTPOGO"));
        // hasStreamer turns true only after the catalog answer arrives, hence the wait.
        QTRY_VERIFY(m_state->hasStreamer());
        QVERIFY(!m_state->subscribed());
        QVERIFY(!m_state->subscriptionBusy());
        // The selected page shows the playing title; the other pages show their station names.
        QCOMPARE(m_state->titles(),
                 QStringList({QStringLiteral("RADIO-KALVORY"), QStringLiteral("Kellerfunk"),
                              QStringLiteral("Hafenkante")}));
        const QJsonArray requests = m_fixture.apiRequests();
        // Opening sends exactly one request, the catalog fetch.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first()[u"path"].toString(), streamersPath);
    }

    void onAirLookup_data()
    {
        QTest::addColumn<QString>("stationId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("found");

        QTest::newRow("exact") << "bruchwelle"
                               << "DJ Testpogo" << qint64(1);
        QTest::newRow("padded and other case") << "bruchwelle"
                                               << "  dj testpogo " << qint64(1);
        // The same name on another station finds nothing.
        QTest::newRow("other station") << "kellerfunk"
                                       << "DJ Testpogo" << qint64(0);
        // A blank name matches no one, not even after trimming.
        QTest::newRow("empty name") << "bruchwelle"
                                    << "   " << qint64(0);
    }

    void onAirLookup()
    {
        QFETCH(QString, stationId);
        QFETCH(QString, name);
        StreamerInfo streamer;
        streamer.id = 1;
        // The stored name carries a leading blank; the lookup trims and ignores case, so it still
        // matches the padded lower-case row.
        streamer.name = QStringLiteral(" DJ Testpogo");
        streamer.stationId = QStringLiteral("bruchwelle");
        const StreamerCatalog catalog = streamerCatalog({streamer}, StreamerSelection::Every);
        const std::optional<StreamerInfo> found =
            RadioFullPlayerState::onAirStreamer(catalog, stationId, name);
        // 0 stands for "not found" in the table.
        QTEST(found ? found->id : qint64(0), "found");
    }

    // A double press sends one request; success shows the new state and fetches the catalog anew.
    void doublePressSubscribesOnce()
    {
        open();
        QTRY_VERIFY(m_state->hasStreamer());
        // The first press marks the chip busy; the second is ignored while the request is in
        // flight.
        m_state->toggleStreamerSubscribe();
        QVERIFY(m_state->subscriptionBusy());
        m_state->toggleStreamerSubscribe();
        QTRY_VERIFY(!m_state->subscriptionBusy());
        QVERIFY(m_state->subscribed());
        QCOMPARE(requests("POST", subscribePath).size(), 1);
        // Success fetches the catalog anew, so a second GET follows.
        QTRY_COMPARE(requests("GET", streamersPath).size(), 2);
        // The fresh catalog agrees, and a second press unsubscribes.
        m_state->toggleStreamerSubscribe();
        QTRY_VERIFY(!m_state->subscriptionBusy());
        QVERIFY(!m_state->subscribed());
        QCOMPARE(requests("DELETE", subscribePath).size(), 1);
    }

    void failedSubscriptionIsSilent()
    {
        open();
        QTRY_VERIFY(m_state->hasStreamer());
        // The double answers the next POST with status 500.
        m_fixture.server.setNextAnswer(
            {.method = QStringLiteral("POST"), .path = subscribePath, .status = 500});
        QSignalSpy changed(m_state.get(), &RadioFullPlayerState::onAirChanged);
        m_state->toggleStreamerSubscribe();
        // Two changes: busy on, then busy off after the failure.
        QTRY_COMPARE(changed.size(), 2);
        QVERIFY(!m_state->subscriptionBusy());
        QVERIFY(!m_state->subscribed());
        QCOMPARE(requests("POST", subscribePath).size(), 1);
        // A failure triggers no fresh catalog fetch and no error shown to the user.
        QCOMPARE(requests("GET", streamersPath).size(), 1);
    }

    void answerAfterCloseIsDropped()
    {
        open();
        QTRY_VERIFY(m_state->hasStreamer());
        QStringList answered;
        // The connection ends with this case.
        QObject listening;
        connect(&m_fixture.network, &QNetworkAccessManager::finished, &listening,
                [&answered](QNetworkReply *reply) { answered.append(reply->url().path()); });
        // The double holds this answer until releaseHeld is called.
        m_fixture.server.setNextAnswer(
            {.method = QStringLiteral("POST"), .path = subscribePath, .held = true});
        QSignalSpy changed(m_state.get(), &RadioFullPlayerState::onAirChanged);
        m_state->toggleStreamerSubscribe();
        // The page closes while the subscribe request is still unanswered.
        m_state->finishClose();
        QTRY_COMPARE(m_fixture.server.requests(subscribePath).size(), 1);
        // Exactly one held answer is let through after the close.
        QCOMPARE(m_fixture.server.releaseHeld(), 1);
        QTRY_VERIFY(answered.contains(subscribePath));
        // A later round trip through the same service: the late answer has been handled by then.
        QVERIFY(QCoro::waitFor(m_chat->unsubscribeStreamer(2)));
        // Only the busy-on change was seen; the late answer changed nothing on the closed state.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!m_state->subscribed());
        QCOMPARE(requests("GET", streamersPath).size(), 1);
        // The catalog provider is no longer alive after close, so nothing refetches it.
        QVERIFY(!m_container->isAlive(streamerCatalogProvider));
    }

    void shortcuts_data()
    {
        QTest::addColumn<bool>("songRequests");
        QTest::addColumn<QString>("location");

        QTest::newRow("Moderatoren") << false << "/moderatoren";
        QTest::newRow("Wunschbox") << true << "/wunschbox";
    }

    // The location opens only after the player has closed, and once.
    void shortcuts()
    {
        QFETCH(bool, songRequests);
        QFETCH(QString, location);
        open();
        // The close signal goes into the same list, so the order of close and open is checked too.
        connect(m_state.get(), &RadioFullPlayerState::closed, this,
                [this] { m_opened.append(QStringLiteral("closed")); });
        if (songRequests)
            m_state->openSongRequestsAfterClose();
        else
            m_state->openStreamersAfterClose();
        QVERIFY(m_opened.isEmpty());
        m_state->finishClose();
        // A second finishClose opens nothing more: the location appears once.
        m_state->finishClose();
        QCOMPARE(m_opened, QStringList({QStringLiteral("closed"), location}));
    }

    // A shortcut pressed once the player has closed opens nothing.
    void shortcutAfterClose()
    {
        open();
        m_state->finishClose();
        // After the close, a shortcut is dropped rather than queued for a later finishClose.
        m_state->openSongRequestsAfterClose();
        m_state->finishClose();
        QVERIFY(m_opened.isEmpty());
    }

    // Quick page changes while playing: the radio ends on the last page's station and plays.
    void quickPagesWhilePlaying()
    {
        // The radio plays station 0 first, so the page starts at 0.
        QCoro::waitFor(m_radio->switchStation(0));
        m_radio->toggle();
        QTRY_VERIFY(m_radio->isPlaying());
        open();
        QCOMPARE(m_state->page(), 0);
        QSignalSpy paged(m_state.get(), &RadioFullPlayerState::pageChanged);
        // With 800-pixel pages, the offsets 350, 400, 900, 1300 and 1600 give the pages 0, 1, 1, 2
        // and 2.
        m_state->showPageAt(350, 800);
        m_state->showPageAt(400, 800);
        m_state->showPageAt(900, 800);
        m_state->showPageAt(1300, 800);
        m_state->showPageAt(1600, 800);
        // Only real changes are signalled: 0→1 and 1→2.
        QCOMPARE(paged.size(), 2);
        QCOMPARE(m_state->page(), 2);
        QCOMPARE(m_state->pageName(), QStringLiteral("Bruchwelle"));
        // The radio ends on the last page's station and keeps playing, whatever the steps in
        // between.
        QTRY_VERIFY(m_radio->isPlaying() && m_radio->selectedIndex() == 2 && !m_radio->isLoading());
        QCOMPARE(m_player->sources.constLast().path(), QStringLiteral("/listen/bruchwelle/radio.mp3"));
        QTRY_COMPARE(m_state->titles().at(2), QStringLiteral("Hafenkante"));
    }

    void dragEnds_data()
    {
        QTest::addColumn<qreal>("dragged");
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<bool>("closes");

        QTest::newRow("let go slowly at 50 %: back") << 0.5 << 0.0 << false;
        QTest::newRow("let go slowly at 60 %: closes") << 0.6 << 0.0 << true;
        QTest::newRow("401 px/s down at 90 %: closes") << 0.9 << 401.0 << true;
        QTest::newRow("401 px/s down barely moved: closes") << 0.1 << 401.0 << true;
        QTest::newRow("exactly 400 px/s barely moved: back") << 0.1 << 400.0 << false;
        QTest::newRow("fast upwards at 50 %: back") << 0.5 << -3000.0 << false;
        QTest::newRow("dragged past the window: closes") << 1.5 << 0.0 << true;
        QTest::newRow("dragged up: stays in place") << -0.3 << 0.0 << false;
    }

    void dragEnds()
    {
        QFETCH(qreal, dragged);
        QFETCH(qreal, velocity);

        // A 720-pixel window, the player in place, dragged down by that share of the height.
        const qreal slide = RadioFullPlayerState::draggedSlide(1.0, dragged * 720, 720);
        QCOMPARE(slide, std::clamp(1.0 - dragged, 0.0, 1.0));
        // The rows place the limits: a slide of 0.5 stays and 0.4 closes. A downward speed above
        // 400 px/s closes at any slide; 400 itself and any upward speed do not.
        QTEST(RadioFullPlayerState::closesOnDragEnd(slide, velocity), "closes");
    }

    void dragWithoutAHeight()
    {
        // With no height, or an offset that is not a number, the slide stays at its start.
        QCOMPARE(RadioFullPlayerState::draggedSlide(0.7, 100, 0), 0.7);
        QCOMPARE(RadioFullPlayerState::draggedSlide(0.7, std::numeric_limits<qreal>::quiet_NaN(), 720), 0.7);
    }

    void pageUnderTheMiddle_data()
    {
        QTest::addColumn<qreal>("contentX");
        QTest::addColumn<int>("page");

        QTest::newRow("first") << 0.0 << 0;
        QTest::newRow("just before half-way") << 399.0 << 0;
        QTest::newRow("half-way counts") << 400.0 << 1;
        QTest::newRow("second") << 800.0 << 1;
        QTest::newRow("past half-way to the third") << 1250.0 << 2;
        QTest::newRow("overshoot at the end") << 2000.0 << 2;
        QTest::newRow("overshoot at the start") << -300.0 << 0;
    }

    void pageUnderTheMiddle()
    {
        QFETCH(qreal, contentX);
        // With 800-pixel pages and 3 of them, the page is the offset divided by 800, rounded with
        // half going up, then clamped: 400 gives 1, 1250 gives 2, 2000 gives 2 and −300 gives 0.
        QTEST(RadioFullPlayerState::pageAt(contentX, 800, 3), "page");
    }

    void pageTexts_data()
    {
        QTest::addColumn<NowPlaying>("nowPlaying");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");

        QTest::newRow("selected: the record") << record("Hafenkante", "Die Pöbler") << true << "Hafenkante"
                                              << "Die Pöbler";
        QTest::newRow("selected with an empty title: the station's name")
            << record("", "Die Pöbler") << true << "Bruchwelle"
            << "Die Pöbler";
        QTest::newRow("selected with an empty artist: the tagline")
            << record("Hafenkante", "") << true << "Hafenkante"
            << "Hafenpunk rund um die Uhr";
        QTest::newRow("another page: name and tagline")
            << record("Hafenkante", "Die Pöbler") << false << "Bruchwelle"
            << "Hafenpunk rund um die Uhr";
    }

    void pageTexts()
    {
        QFETCH(NowPlaying, nowPlaying);
        QFETCH(bool, selected);
        // The selected page uses the record, with the station name for an empty title and the
        // tagline for an empty artist; other pages always show name and tagline.
        QTEST(RadioFullPlayerState::pageTitle(bruchwelle, nowPlaying, selected), "title");
        QTEST(RadioFullPlayerState::pageArtist(bruchwelle, nowPlaying, selected), "artist");
    }

private:
    void open()
    {
        // Built on demand so a case can set up the radio first; opened locations land in m_opened.
        m_state = std::make_unique<RadioFullPlayerState>(RadioFullPlayerState::Dependencies{
            .radio = m_radio.get(),
            .stations = m_radio->stations(),
            .container = *m_container,
            .chat = *m_chat,
            .openLocation = [this](const QString &location) { m_opened.append(location); }});
    }

    // Keeps those requests the double recorded at this path whose HTTP method matches.
    QJsonArray requests(const QString &method, const QString &path)
    {
        QJsonArray matching;
        const QJsonArray all = m_fixture.server.requests(path);
        for (const QJsonValue &request : all)
            if (request[u"method"].toString() == method)
                matching.append(request);
        return matching;
    }

    ChatRestFixture m_fixture;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<ChatService> m_chat;
    // Owned by the handler.
    FakeAudioStreamPlayer *m_player = nullptr;
    std::unique_ptr<RadioAudioHandler> m_handler;
    std::unique_ptr<RadioNotifier> m_radio;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<RadioFullPlayerState> m_state;
    QStringList m_opened;
};

QTEST_MAIN(TestRadioFullPlayer)
#include "tst_radio_full_player.moc"
