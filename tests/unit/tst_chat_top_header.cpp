/*
 * Tests the floating chat header in two ways: directly through ChatTopHeaderContent, and as a QML
 * view built from the inline headerView. initTestCase starts a local test server and builds
 * AppServer and ApiClient on it. It then installs the radio against a fake audio player that
 * RadioAudioHandler owns, and init resets the server's now-playing answer and the player before
 * each test. View tests show the QML at 400x120 with root properties switched per row. They find
 * children by objectName and compare geometry, glyphs, tooltips and the tap counters kept on the
 * root. Radio changes flow from setStates on the fake player through the notifier into the header,
 * and every view test fails on any QML warning.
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
#include "theme/app_theme.h"
#include "widgets/chat_top_header.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace {

// A header across a 400-pixel window; its switches come from the root.
const QByteArray headerView = R"(
import QtQuick
import Lumtra

Item {
    id: root

    property bool back: false
    property bool radio: false
    property bool callButton: false
    property bool callRuns: false
    property bool tappable: false
    property int titleTaps: 0
    property int backs: 0
    property int calls: 0

    ChatTopHeader {
        objectName: "header"
        width: root.width
        showBack: root.back
        title: "Punk & Bier am Kanal, heute mit Überlänge im Titel"
        avatarUrl: null
        chatType: "group"
        onBack: root.backs += 1
        titleTappable: root.tappable
        onTitleTap: root.titleTaps += 1
        showRadio: root.radio
        showCall: root.callButton
        callActive: root.callRuns
        onCall: root.calls += 1
    }
}
)";

using ProcessingState = AudioStreamPlayer::ProcessingState;

// The home station's now-playing answer with this cover, or none.
QJsonObject homeAnswer(const QString &art)
{
    // The title is always present. "art" is added only for a non-empty cover, so an empty one
    // yields an answer with no cover at all, which init relies on to clear the art URL.
    QJsonObject song{{QStringLiteral("title"), QStringLiteral("Schicht im Schacht")}};
    if (!art.isEmpty())
        song.insert(QStringLiteral("art"), art);
    // Nested as now_playing.song, with the cover at now_playing.song.art.
    return {{QStringLiteral("now_playing"), QJsonObject{{QStringLiteral("song"), song}}}};
}

} // namespace

// The floating page header: its layout, its radio button on the radio state, its call button,
// and which taps reach the caller.
class TestChatTopHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The server must run before its baseUrl feeds AppServer and the radio; a failed start
        // stops the whole case with the server's reason.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
        // Built on the AppServer above, so it is created after it and destroyed before it.
        m_api = std::make_unique<ApiClient>(*m_appServer);
        // The views read the radio through the app-wide container, asking the double every 50 ms
        // what the home station plays.
        installRadio(*m_api, m_handler, &m_preferences, m_server.baseUrl(),
                     {.pollInterval = std::chrono::milliseconds(50)});
    }

    // Runs before every test function and every data row. Clearing the cover and waiting for the
    // next 50 ms poll to report an empty art URL keeps a cover from an earlier row from leaking
    // into the next.
    void init()
    {
        answerArt({});
        // Not playing and idle, so each test starts from a stopped, not loading radio.
        m_player->setStates(ProcessingState::Idle, false);
        QTRY_COMPARE(radio().artUrl(), QString());
    }

    // Checks the content object without QML. The spinner follows isLoading alone, the mark and
    // tooltip follow isPlaying alone, and the call icon and colour follow callActive alone.
    void buttonLooks_data()
    {
        QTest::addColumn<bool>("isPlaying");
        QTest::addColumn<bool>("isLoading");
        QTest::addColumn<bool>("callActive");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("callIcon");
        QTest::addColumn<QColor>("callColor");

        QTest::newRow("idle") << false << false << false << false << AppIcons::play() << "Radio starten"
                              << AppIcons::phone() << AppTheme::text();
        QTest::newRow("playing") << true << false << false << false << AppIcons::pause() << "Radio pausieren"
                                 << AppIcons::phone() << AppTheme::text();
        // Loading while playing shows the spinner but keeps the pause mark and "Radio pausieren",
        // because those read isPlaying only.
        QTest::newRow("loading while playing: spinner, tooltip still playing")
            << true << true << false << true << AppIcons::pause() << "Radio pausieren" << AppIcons::phone()
            << AppTheme::text();
        QTest::newRow("loading while stopped") << false << true << false << true << AppIcons::play()
                                               << "Radio starten" << AppIcons::phone() << AppTheme::text();
        // callActive swaps the phone for the equaliser and the text colour for the success colour;
        // the radio columns stay as in "idle".
        QTest::newRow("call running: green equaliser")
            << false << false << true << false << AppIcons::play() << "Radio starten" << AppIcons::equalizer()
            << AppTheme::success();
    }

    void buttonLooks()
    {
        QFETCH(bool, isPlaying);
        QFETCH(bool, isLoading);
        QFETCH(bool, callActive);

        // A fresh object per row, and all three setters are called, so no row depends on another.
        ChatTopHeaderContent look;
        look.setIsPlaying(isPlaying);
        look.setIsLoading(isLoading);
        look.setCallActive(callActive);
        // QTEST compares against the current row's column of that name.
        QTEST(look.radioSpinner(), "spinner");
        QTEST(look.radioMark(), "mark");
        QTEST(look.radioTooltip(), "tooltip");
        QTEST(look.callIcon(), "callIcon");
        QTEST(look.callIconColor(), "callColor");
    }

    // The notifier announces a change of the radio state only: a playback state that leaves it
    // as it was says nothing.
    void radioStateIsReplacedWhole()
    {
        // Counts the notifier's announcements while the fake player's states are stepped through.
        QSignalSpy changed(&radio(), &RadioNotifier::stateChanged);
        // From the idle, stopped state init left, playing and ready is a change: one signal.
        m_player->setStates(ProcessingState::Ready, true);
        QCOMPARE(changed.size(), 1);
        QVERIFY(radio().isPlaying() && !radio().isLoading());
        m_player->setStates(ProcessingState::Ready, false);
        QCOMPARE(changed.size(), 2);
        // Completed and not playing leaves the radio as it was (stopped, not loading), so the
        // count stays at 2.
        m_player->setStates(ProcessingState::Completed, false);
        QCOMPARE(changed.size(), 2);
        // Buffering while not playing reads as loading, a new state: third signal.
        m_player->setStates(ProcessingState::Buffering, false);
        QCOMPARE(changed.size(), 3);
        QVERIFY(!radio().isPlaying() && radio().isLoading());
    }

    // Pill x and width in header coordinates in a 400 px window. With no buttons, 400 − 10 − 10 =
    // 380. With the back button, 56 = 10 + 38 + 8 and 334 = 400 − 56 − 10. With all three, the two
    // right buttons take 334 − 242 = 92, that is 38 + 8 each.
    void viewLayout_data()
    {
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("call");
        QTest::addColumn<qreal>("pillX");
        QTest::addColumn<qreal>("pillWidth");

        QTest::newRow("no buttons: the pill spans the width") << false << false << false << 10.0 << 380.0;
        QTest::newRow("back only") << true << false << false << 56.0 << 334.0;
        QTest::newRow("all three") << true << true << true << 56.0 << 242.0;
    }

    void viewLayout()
    {
        QFETCH(bool, back);
        QFETCH(bool, radio);
        QFETCH(bool, call);
        QFETCH(qreal, pillX);

        // A new view per row, so the root switches given to show apply from the first frame.
        QQuickView view;
        // Collects the engine's warnings for the check at the end.
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, {{QStringLiteral("back"), back},
                            {QStringLiteral("radio"), radio},
                            {QStringLiteral("callButton"), call}}));
        QQuickItem *header = findItem(view, QStringLiteral("header"));
        QQuickItem *pill = findItem(view, QStringLiteral("headerPill"));
        // Waits for the layout to settle. The pill sits 8 px down, and with its 38 px height fills
        // the 46 px header to the bottom.
        QTRY_COMPARE(pill->mapToItem(header, QPointF(0, 0)), QPointF(pillX, 8));
        QTEST(pill->width(), "pillWidth");
        QCOMPARE(pill->height(), 38.0);
        QCOMPARE(header->height(), 46.0);
        // Only visible buttons are measured; in the "no buttons" row none are.
        for (const char *name : {"headerBack", "headerRadio", "headerCall"}) {
            QQuickItem *button = findItem(view, QString::fromLatin1(name));
            if (button->isVisible())
                QCOMPARE(button->size(), QSizeF(38, 38));
        }
        // A long title is cut, never wider than its place.
        QQuickItem *title = findItem(view, QStringLiteral("headerTitle"));
        // The long title fits in none of the rows, even the widest pill, so it must report itself
        // truncated in each.
        QVERIFY(title->property("truncated").toBool());
        // The title's right edge, mapped into the pill, stays left of the pill's right edge.
        QVERIFY(title->mapToItem(pill, QPointF(title->width(), 0)).x() < pill->width());
        // tappable is left false here, yet the chevron still shows.
        QVERIFY(findItem(view, QStringLiteral("headerChevron"))->isVisible());
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // A playing radio shows pause, a stopped one play, a loading one the spinner.
    void viewRadioButtonFollowsTheState_data()
    {
        QTest::addColumn<ProcessingState>("processing");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("tooltip");

        // Buffering with playing true is not loading: pause shows, no spinner. Contrast this with
        // Buffering while stopped in radioStateIsReplacedWhole.
        QTest::newRow("buffering while playing")
            << ProcessingState::Buffering << true << false << AppIcons::pause() << "Radio pausieren";
        QTest::newRow("playing") << ProcessingState::Ready << true << false << AppIcons::pause()
                                 << "Radio pausieren";
        // Loading without playing shows the spinner, while the hidden mark keeps the play glyph.
        QTest::newRow("loading") << ProcessingState::Loading << false << true << AppIcons::play()
                                 << "Radio starten";
        QTest::newRow("stopped") << ProcessingState::Idle << false << false << AppIcons::play()
                                 << "Radio starten";
    }

    void viewRadioButtonFollowsTheState()
    {
        QFETCH(ProcessingState, processing);
        QFETCH(bool, playing);
        QFETCH(bool, spinner);

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        // Only the radio button is switched on. The state is set after the view is shown, to test
        // that the header follows live.
        QVERIFY(show(view, {{QStringLiteral("radio"), true}}));
        // Changed while shown: the header follows.
        m_player->setStates(processing, playing);
        // Checked at once without QTRY, so the new state must reach the view without waiting for
        // the event loop.
        QTEST(findItem(view, QStringLiteral("radioSpinner"))->isVisible(), "spinner");
        QQuickItem *mark = findItem(view, QStringLiteral("radioMark"));
        // The mark and the spinner are never visible together.
        QCOMPARE(mark->isVisible(), !spinner);
        QTEST(mark->property("glyph").toString(), "mark");
        QTEST(findItem(view, QStringLiteral("headerRadio"))->property("tooltip").toString(), "tooltip");
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // Both cover rows are requested from the double; only the png ends up shown, and for the gif
    // the radio icon stays. The empty row sends no cover at all.
    void viewArtworkOrRadioIcon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("artShown");
        QTest::newRow("artwork") << "/images/cover-home.png" << true;
        QTest::newRow("artwork that fails") << "/images/cover-home.gif" << false;
        QTest::newRow("none") << "" << false;
    }

    void viewArtworkOrRadioIcon()
    {
        QFETCH(QString, path);
        QFETCH(bool, artShown);

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, {{QStringLiteral("radio"), true}}));
        // An empty path keeps the cover empty, so the answer carries no art and the art URL stays
        // empty.
        const QString cover = path.isEmpty() ? QString() : m_server.baseUrl() + path;
        answerArt(cover);
        // Waits for a 50 ms poll to report the new cover.
        QTRY_COMPARE(radio().artUrl(), cover);
        QQuickItem *art = findItem(view, QStringLiteral("radioArt"));
        QQuickItem *icon = findItem(view, QStringLiteral("radioIcon"));
        // The picture must be fetched from the double exactly once.
        if (!path.isEmpty())
            QTRY_COMPARE(m_server.requests(path).size(), 1);
        QTRY_VERIFY(art->property("status").toInt() != statusLoading);
        // The radio icon shows exactly when the artwork does not.
        QCOMPARE(icon->isVisible(), !artShown);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    void viewTaps_data()
    {
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<int>("titleTaps");
        QTest::newRow("without a title action the pill does nothing") << false << 0;
        QTest::newRow("with one") << true << 1;
    }

    void viewTaps()
    {
        QFETCH(bool, tappable);

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        // All three buttons are on, so the pill click lands on the pill's shrunken area and not on
        // a button.
        QVERIFY(show(view, {{QStringLiteral("back"), true},
                            {QStringLiteral("radio"), true},
                            {QStringLiteral("callButton"), true},
                            {QStringLiteral("tappable"), tappable}}));
        QObject *root = view.rootObject();

        // A pill click reaches onTitleTap only when titleTappable is set.
        clickItem(view, findItem(view, QStringLiteral("headerPill")));
        QTEST(root->property("titleTaps").toInt(), "titleTaps");
        // The chevron shows whether or not the title is tappable.
        QVERIFY(findItem(view, QStringLiteral("headerChevron"))->isVisible());

        // The radio button toggles the radio, whatever else is set: it plays the home stream. The
        // others run the caller's.
        const qsizetype sources = m_player->sources.size();
        clickItem(view, findItem(view, QStringLiteral("headerRadio")));
        QTRY_VERIFY(radio().isPlaying());
        QCOMPARE(m_player->sources.size(), sources + 1);
        // The home stream URL is the server base plus the station's listen path and a "t=" query.
        // Only the prefix is checked, so the value after "t=" may vary.
        QVERIFY(m_player->sources.constLast().toString().startsWith(
            m_server.baseUrl() + QStringLiteral("/listen/radio-kalvory/radio.mp3?t=")));
        // Back and call only bump the root's counters: no new source, and the radio keeps playing.
        clickItem(view, findItem(view, QStringLiteral("headerBack")));
        clickItem(view, findItem(view, QStringLiteral("headerCall")));
        QCOMPARE(root->property("backs").toInt(), 1);
        QCOMPARE(root->property("calls").toInt(), 1);
        QCOMPARE(m_player->sources.size(), sources + 1);
        QVERIFY(radio().isPlaying());
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // The same call mapping as buttonLooks, here read from the QML icon.
    void viewCallButton_data()
    {
        QTest::addColumn<bool>("callActive");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QColor>("color");
        QTest::newRow("no call: telephone") << false << AppIcons::phone() << AppTheme::text();
        QTest::newRow("call runs: green equaliser") << true << AppIcons::equalizer() << AppTheme::success();
    }

    void viewCallButton()
    {
        QFETCH(bool, callActive);

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        // callRuns feeds the header's callActive.
        QVERIFY(show(view, {{QStringLiteral("callButton"), true}, {QStringLiteral("callRuns"), callActive}}));
        QQuickItem *icon = findItem(view, QStringLiteral("callIcon"));
        QTEST(icon->property("glyph").toString(), "glyph");
        QTEST(icon->property("iconColor").value<QColor>(), "color");
        // The tooltip stays the same whether or not a call runs.
        QCOMPARE(findItem(view, QStringLiteral("headerCall"))->property("tooltip").toString(),
                 QStringLiteral("Sprachanruf"));
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

private:
    static constexpr int statusLoading = 1;

    // Dereferences the provider's value unchecked, so it is valid only once initTestCase has
    // installed the radio.
    static RadioNotifier &radio() { return *AppContext::providers().read(radioProvider).value(); }

    // What the home station names as its cover from now on.
    void answerArt(const QString &art)
    {
        // Cleared first so the new answer is the one served. times = 100000 keeps it served
        // through every 50 ms poll of a test.
        m_server.reset();
        m_server.setNextAnswer({.path = QStringLiteral("/api/nowplaying/radio-kalvory"),
                                .body = homeAnswer(art),
                                .times = 100000});
    }

    static bool show(QQuickView &view, const QVariantMap &properties)
    {
        // False if the QML fails to load at 400x120 with the given root properties, or if the
        // window is never exposed.
        return showQml(view, headerView, properties, {400, 120}) && QTest::qWaitForWindowExposed(&view);
    }

    // Members are destroyed in reverse order, so the handler and the player it owns go first, and
    // m_network outlives the AppServer it was handed to.
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
    MemoryPreferences m_preferences;
    // Owned by the handler.
    FakeAudioStreamPlayer *m_player = new FakeAudioStreamPlayer(QStringLiteral("ua"));
    // m_player is declared above, so it already exists when the handler takes it. The raw pointer
    // stays usable for setStates and sources after ownership moved.
    RadioAudioHandler m_handler{std::unique_ptr<AudioStreamPlayer>(m_player)};
};

// A full application, because the view tests need a QQuickView window.
QTEST_MAIN(TestChatTopHeader)
#include "tst_chat_top_header.moc"
