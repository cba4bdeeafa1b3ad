/*
 * Tests the radio mini bar on two levels: the text, fling and swipe rules of RadioMiniBarState as
 * functions over data rows, and the QML RadioMiniBar shown in a QQuickView against a real radio.
 * initTestCase installs one radio in the app-wide provider container over a fake player and the
 * test server, and radio() reaches it from every test. init puts the player back to idle and the
 * radio back on station 0, so a test that switches or plays does not leak into the next. The view
 * tests drive the fake player's states and mouse gestures and fail on any QML warning.
 */
#include "api/api_client.h"
#include "api/app_server.h"
#include "app/app_context.h"
#include "app_radio.h"
#include "fake_audio_streams.h"
#include "memory_preferences.h"
#include "providers/app_providers.h"
#include "providers/radio_notifier.h"
#include "qml_test_setup.h"
#include "services/radio/radio_audio_handler.h"
#include "test_server.h"
#include "theme/app_icons.h"
#include "widgets/radio_mini_bar.h"

#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// The bar across a 360-pixel column with room for drags above and below, counting the times it
// asks for the full player.
const QByteArray barView = R"(
import QtQuick
import Lumtra

Item {
    id: root

    property int taps: 0

    RadioMiniBar {
        objectName: "bar"
        y: 100
        width: root.width
        onTapped: root.taps += 1
    }
}
)";

using ProcessingState = AudioStreamPlayer::ProcessingState;

// streamer is optional so rows can tell no name (nullopt) from a blank one.
NowPlaying record(const QString &title, const QString &artist, bool live, std::optional<QString> streamer)
{
    NowPlaying nowPlaying;
    nowPlaying.title = title;
    nowPlaying.artist = artist;
    nowPlaying.isLive = live;
    nowPlaying.streamerName = std::move(streamer);
    return nowPlaying;
}

} // namespace

// The radio's mini bar: its texts for a record, which flings open the player and which swipes
// switch station.
class TestRadioMiniBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
        m_api = std::make_unique<ApiClient>(*m_appServer);
        // The bar reads the radio through the app-wide container.
        installRadio(*m_api, m_handler, &m_preferences, m_server.baseUrl());
        // Waits for the home station's first answer, so no test starts against the placeholder
        // record.
        QTRY_COMPARE(radio().state().nowPlaying.title, QStringLiteral("Schicht im Schacht"));
    }

    void init()
    {
        // A previous test may have left the fake player playing or loading.
        m_player->setStates(ProcessingState::Idle, false);
        // waitFor blocks until the switch coroutine has finished; on station 0 already it does
        // nothing.
        QCoro::waitFor(radio().switchStation(0));
        QTRY_COMPARE(radio().state().nowPlaying.title, QStringLiteral("Schicht im Schacht"));
        QVERIFY(!radio().isLoading());
    }

    void texts_data()
    {
        QTest::addColumn<NowPlaying>("nowPlaying");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("streamer");
        QTest::addColumn<QString>("artist");

        // Not live: no streamer text, the artist as given.
        QTest::newRow("song") << record("Hafenkante", "Die Pöbler", false, std::nullopt) << "Hafenkante"
                              << false << ""
                              << "Die Pöbler";
        // The streamer name is trimmed and upper-cased: " DJ Testpogo " becomes "DJ TESTPOGO".
        QTest::newRow("live with a padded name: trimmed capitals")
            << record("Hafenkante", "Die Pöbler", true, " DJ Testpogo ") << "Hafenkante" << true
            << "DJ TESTPOGO"
            << "Die Pöbler";
        // A name of blanks only trims to nothing, so no streamer text; the artist is kept.
        QTest::newRow("live with an empty name: dot and artist")
            << record("Hafenkante", "Die Pöbler", true, "  ") << "Hafenkante" << true << ""
            << "Die Pöbler";
        // An empty artist falls back to "Oi! Punk & Ska", the artist of NowPlaying::defaultRecord.
        QTest::newRow("live without a name")
            << record("Hafenkante", "", true, std::nullopt) << "Hafenkante" << true << ""
            << "Oi! Punk & Ska";
        // The streamer text is shown only while live.
        QTest::newRow("a name while not live is not shown")
            << record("Hafenkante", "Die Pöbler", false, "DJ Testpogo") << "Hafenkante" << false << ""
            << "Die Pöbler";
        // An empty title falls back to "RADIO-KALVORY", the default record's title.
        QTest::newRow("empty title and artist")
            << record("", "", false, std::nullopt) << "RADIO-KALVORY" << false << ""
            << "Oi! Punk & Ska";
    }

    void texts()
    {
        QFETCH(NowPlaying, nowPlaying);
        QTEST(RadioMiniBarState::titleFor(nowPlaying), "title");
        QTEST(nowPlaying.isLive, "live");
        QTEST(RadioMiniBarState::streamerFor(nowPlaying), "streamer");
        QTEST(RadioMiniBarState::artistFor(nowPlaying), "artist");
    }

    // Upward is negative: a fling opens the player only when its velocity is strictly below -200,
    // so -200 itself does nothing.
    void flings_data()
    {
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<bool>("opens");

        QTest::newRow("up at 150: nothing") << -150.0 << false;
        QTest::newRow("up at exactly 200: nothing") << -200.0 << false;
        QTest::newRow("up at 250: opens") << -250.0 << true;
        QTest::newRow("down fast: nothing") << 900.0 << false;
        QTest::newRow("absent counts as 0") << 0.0 << false;
        // Every comparison with NaN is false, so NaN opens nothing.
        QTest::newRow("not a number") << std::numeric_limits<qreal>::quiet_NaN() << false;
    }

    void flings()
    {
        QFETCH(qreal, velocity);
        RadioMiniBarState bar;
        QTEST(bar.opensOnVerticalFling(velocity), "opens");
    }

    // Positive velocity swipes right to the previous station and negative to the next, from a
    // magnitude of 220 inclusive; -1 stands for no target.
    void swipes_data()
    {
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("target");

        // Unlike the fling's 200, exactly 220 counts; previous of station 0 wraps to the last of
        // the three, 2.
        QTest::newRow("right at exactly 220 on 0 → 2") << 220.0 << 0 << 2;
        QTest::newRow("right on 2 → 1") << 800.0 << 2 << 1;
        QTest::newRow("left at 219: nothing") << -219.0 << 0 << -1;
        QTest::newRow("left at 220 on 0 → 1") << -220.0 << 0 << 1;
        // Next of station 2 wraps back to 0.
        QTest::newRow("left on 2 → 0") << -500.0 << 2 << 0;
        QTest::newRow("still: nothing") << 0.0 << 1 << -1;
        QTest::newRow("not a number: nothing") << std::numeric_limits<qreal>::quiet_NaN() << 1 << -1;
    }

    void swipes()
    {
        QFETCH(qreal, velocity);
        QFETCH(int, selected);
        // value_or(-1) turns an empty optional into the -1 the rows use for no target.
        QTEST(RadioMiniBarState::swipeTarget(velocity, selected).value_or(-1), "target");
    }

    // A fast swipe switches the radio itself, and the bar follows its record.
    void swipeSwitchesTheRadio()
    {
        RadioMiniBarState bar;
        QSignalSpy changed(&bar, &RadioMiniBarState::changed);
        // Binding to the radio fills the title from its current record at once.
        bar.setRadio(&radio());
        QCOMPARE(bar.title(), QStringLiteral("Schicht im Schacht"));
        // Clears the request log, so the last check sees only requests made by the drags below.
        m_server.reset();
        // 219 is below the 220 threshold, so this drag switches nothing.
        bar.endHorizontalDrag(-219);
        // A right swipe from station 0 goes to station 2, wrapping.
        bar.endHorizontalDrag(220);
        QTRY_COMPARE(radio().selectedIndex(), 2);
        QTRY_COMPARE(bar.title(), QStringLiteral("Hafenkante"));
        // Binding and the new record each emit; the exact count is left open.
        QVERIFY(changed.size() >= 2);
        // No Kellerfunk request shows the -219 drag did not start a switch to station 1.
        QCOMPARE(m_server.requests(QStringLiteral("/kellerfunk/api/nowplaying")).size(), 0);
    }

    void viewFollowsTheRadio_data()
    {
        QTest::addColumn<ProcessingState>("processing");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("mark");

        // While loading, the spinner and progress line show and the play or pause mark is hidden.
        QTest::newRow("loading: spinner and progress line")
            << ProcessingState::Loading << false << true << "";
        // Buffering while playing counts as playing, not loading, so the mark shows pause.
        QTest::newRow("buffering while playing: pause")
            << ProcessingState::Buffering << true << false << AppIcons::pause();
        QTest::newRow("playing: pause") << ProcessingState::Ready << true << false << AppIcons::pause();
        QTest::newRow("stopped: play") << ProcessingState::Idle << false << false << AppIcons::play();
    }

    void viewFollowsTheRadio()
    {
        QFETCH(ProcessingState, processing);
        QFETCH(bool, playing);
        QFETCH(bool, loading);
        QFETCH(QString, mark);

        QQuickView view;
        // Collects the engine's warnings so the test can fail on any of them.
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view));
        QQuickItem *bar = findItem(view, QStringLiteral("miniBar"));
        // Width comes from the 360-pixel root; height 64 is the bar's own.
        QCOMPARE(bar->size(), QSizeF(360, 64));
        QCOMPARE(findItem(view, QStringLiteral("miniBarTitle"))->property("text").toString(),
                 QStringLiteral("Schicht im Schacht"));
        // Changed while shown: the bar follows.
        m_player->setStates(processing, playing);
        // The state reaches the view through the radio, so the test waits for it.
        QTRY_COMPARE(findItem(view, QStringLiteral("miniBarSpinner"))->isVisible(), loading);
        QCOMPARE(findItem(view, QStringLiteral("miniBarProgress"))->isVisible(), loading);
        QCOMPARE(findItem(view, QStringLiteral("miniBarMark"))->isVisible(), !loading);
        // The glyph is checked only when the mark is visible.
        if (!loading)
            QCOMPARE(findItem(view, QStringLiteral("miniBarMark"))->property("glyph").toString(), mark);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // The button plays once and does not open the player.
    void viewButtonPlays()
    {
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view));
        // Counts taken before the click, since earlier tests may already have played.
        const qsizetype sources = m_player->sources.size();
        const qsizetype plays = m_player->log.count(QStringLiteral("play"));
        clickItem(view, findItem(view, QStringLiteral("miniBarPlay")));
        QTRY_VERIFY(radio().isPlaying());
        // Exactly one new source and one play call: the button plays once.
        QCOMPARE(m_player->sources.size(), sources + 1);
        QCOMPARE(m_player->log.count(QStringLiteral("play")), plays + 1);
        // The click stays on the button and is not also taken as a tap on the bar.
        QCOMPARE(view.rootObject()->property("taps").toInt(), 0);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // Each non-zero step is repeated eight times: 6 pixels gives a 48-pixel fling, 12 pixels a
    // 96-pixel drag.
    void viewGestures_data()
    {
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("station");

        // A zero step moves nothing, so press and release make a tap.
        QTest::newRow("tap") << QPoint(0, 0) << 1 << 0;
        QTest::newRow("quick fling up opens") << QPoint(0, -6) << 1 << 0;
        QTest::newRow("quick fling down does nothing") << QPoint(0, 6) << 0 << 0;
        QTest::newRow("quick drag left: next station") << QPoint(-12, 0) << 0 << 1;
        // A right drag from station 0 goes to the previous station, wrapping to 2.
        QTest::newRow("quick drag right: previous station") << QPoint(12, 0) << 0 << 2;
    }

    void viewGestures()
    {
        QFETCH(QPoint, step);
        QFETCH(int, station);

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view));
        QQuickItem *bar = findItem(view, QStringLiteral("miniBar"));
        // On the title, away from the button.
        QPoint at = bar->mapToScene(QPointF(150, 32)).toPoint();
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        // Eight moves unless the step is zero.
        for (int i = 0; i < (step.isNull() ? 0 : 8); ++i) {
            at += step;
            // A short delay per event keeps the gesture fast enough to pass the velocity
            // thresholds above.
            QTest::mouseMove(&view, at, 2);
        }
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at, 2);
        // Rows that switch nothing expect station 0, where init left the radio.
        QTRY_COMPARE(radio().selectedIndex(), station);
        QTEST(view.rootObject()->property("taps").toInt(), "taps");
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

private:
    // value() expects the read to succeed, which holds once initTestCase has installed the radio.
    static RadioNotifier &radio() { return *AppContext::providers().read(radioProvider).value(); }

    static bool show(QQuickView &view)
    {
        // 360 by 264 leaves 100 pixels above the 64-pixel bar at y 100 and 100 below it for drags:
        // 100 + 64 + 100 = 264.
        return showQml(view, barView, {}, {360, 264}) && QTest::qWaitForWindowExposed(&view);
    }

    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
    MemoryPreferences m_preferences;
    // Owned by the handler.
    FakeAudioStreamPlayer *m_player = new FakeAudioStreamPlayer(QStringLiteral("ua"));
    // Declared after m_player so the pointer exists when the handler takes ownership; the test
    // keeps using m_player while m_handler lives.
    RadioAudioHandler m_handler{std::unique_ptr<AudioStreamPlayer>(m_player)};
};

// The QML views need a GUI application, unlike the other radio tests.
QTEST_MAIN(TestRadioMiniBar)
#include "tst_radio_mini_bar.moc"
