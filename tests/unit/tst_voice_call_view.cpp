/*
 * Drives the voice call screen and its minimised card through QML with a fake call backend, and
 * checks what the user would see. Each test gets a reset VoiceCallFixture, which opens or joins a
 * call page. The test loads the page into a 1280 × 720 QQuickView, drives the fake room (video
 * tracks, frames, speakers, joins) and then checks named items and the call log the fake keeps. A
 * QmlWarnings collector on each view's engine makes any QML warning fail the test. The last test
 * mounts the whole shell through RootViewFixture, sharing the fixture's session.
 */
#include "app_radio.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "voice_call_fixture.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QVideoSink>

using namespace std::chrono_literals;

namespace {

// The one chat id used by every test, both for the lobby's voice list and for opening or joining
// the call page.
const QString chatOi = QStringLiteral("chat-oi");

// Builds a remote participant with one entry whose names come from the identity; "kalle-id" gives
// "TR_kalle-id" and "mic-kalle-id".
CallParticipant person(const QString &identity, const QString &name)
{
    return {identity,
            name,
            false,
            {{QStringLiteral("TR_") + identity, false, QStringLiteral("mic-") + identity}},
            {}};
}

// Saves the window when LUMTRA_SCREENSHOT_DIR names a folder (a run under Xvfb for the record).
void keepShot(QQuickView &view, const QString &name)
{
    const QString folder = qEnvironmentVariable("LUMTRA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        view.grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// The call page's views with prepared states: the lobby, the joined call with its videos and
// layouts, and the minimised card over the shell. Any QML warning fails.
class TestVoiceCallView : public QObject
{
    Q_OBJECT

private slots:
    // Starts the fixture's server once for the whole run and installs the radio before any view is
    // shown.
    void initTestCase();
    // Resets the fixture so each test starts without calls, rooms or recorded requests.
    void init();
    void cleanup();

    void lobbyShowsCountAndJoins();
    void joinedCallShowsVideosInLayouts();
    void relayoutKeepsEachVideoOutput();
    void cardFloatsOverTheShellReopensAndHangsUp();

private:
    // The shell's mini bar reads the radio.
    AppRadio m_radio;
    // Loads a QML file with the given root properties at a fixed 1280 × 720 and waits until the
    // window is exposed; false if either step fails.
    bool show(QQuickView &view, const QString &file, const QVariantMap &properties);

    VoiceCallFixture m_f;
};

void TestVoiceCallView::initTestCase()
{
    QVERIFY2(m_f.start(), qPrintable(m_f.rest.server.errorText()));
    m_radio.install();
}

void TestVoiceCallView::init()
{
    QVERIFY(m_f.reset());
}

void TestVoiceCallView::cleanup()
{
    m_f.clear();
}

bool TestVoiceCallView::show(QQuickView &view, const QString &file, const QVariantMap &properties)
{
    // The fixed size is what the card test's placement checks are worked out from.
    return showView(view, file, properties, {1280, 720}) && QTest::qWaitForWindowExposed(&view);
}

void TestVoiceCallView::lobbyShowsCountAndJoins()
{
    const auto entry = [](const QString &identity, const QString &name) {
        return QJsonObject{{QStringLiteral("identity"), identity}, {QStringLiteral("name"), name}};
    };
    // Three entries in the voice list, so the lobby's count must read 3.
    m_f.setVoiceList(chatOi, {entry("u1", "Kalle"), entry("u2", "Bernd"), entry("u3", "Jule")});
    VoiceCallScreenState *page = m_f.open(chatOi);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(show(view, QStringLiteral("screens/calls/VoiceCallScreen.qml"),
                 {{QStringLiteral("state"), QVariant::fromValue(page)}}));

    QQuickItem *count = findItem(view, QStringLiteral("lobbyCount"));
    QVERIFY(count);
    QTRY_COMPARE(count->property("text").toString(), QStringLiteral("3 Personen im Anruf"));
    // The spinner is hidden only once the list has loaded, so the count checked above is the final
    // one.
    QTRY_VERIFY(!findItem(view, QStringLiteral("lobbySpinner"))->isVisible());
    keepShot(view, QStringLiteral("23-lobby"));

    clickItem(view, findItem(view, QStringLiteral("joinButton")));
    // Clicking join must put the page in the call before the hang-up button appears.
    QTRY_VERIFY(page->inCall());
    QTRY_VERIFY(findItem(view, QStringLiteral("hangUpButton")));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestVoiceCallView::joinedCallShowsVideosInLayouts()
{
    m_f.calls->present = {person(QStringLiteral("kalle-id"), QStringLiteral("Kalle")),
                          person(QStringLiteral("bernd-id"), QStringLiteral("Bernd")),
                          person(QStringLiteral("jule-id"), QStringLiteral("Jule")),
                          person(QStringLiteral("ole-id"), QStringLiteral("Ole"))};
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(show(view, QStringLiteral("screens/calls/VoiceCallScreen.qml"),
                 {{QStringLiteral("state"), QVariant::fromValue(page)}}));

    FakeCallRoom *room = m_f.calls->lastRoom();
    const QList<QColor> colours{QColor(0x8e, 0x24, 0x24), QColor(0x24, 0x5e, 0x8e), QColor(0x2e, 0x7d, 0x32),
                                QColor(0x9e, 0x7a, 0x1f)};
    QStringList tracks;
    for (const QString &identity : {QStringLiteral("kalle-id"), QStringLiteral("bernd-id"),
                                    QStringLiteral("jule-id"), QStringLiteral("ole-id")})
        tracks.append(room->publishRemoteVideo(identity));
    // Four published videos must give four visible tiles, each bound to exactly one sink.
    QTRY_COMPARE(visibleItems(view.contentItem(), QStringLiteral("videoTile")).size(), 4);
    for (const QString &track : tracks)
        QTRY_COMPARE(room->sinkCount(track), 1);

    // The first frames are 640 × 480: each participant is laid out once more, at 4/3.
    QSignalSpy relaid(page, &VoiceCallScreenState::layoutChanged);
    for (qsizetype index = 0; index < tracks.size(); ++index)
        room->sendFrame(tracks[index], {640, 480}, colours[index]);
    // 640 / 480 = 4/3; waiting on two entries of the participant list confirms the frames were
    // applied.
    QTRY_COMPARE(page->participants()[1].aspectRatio, 4.0 / 3.0);
    QTRY_COMPARE(page->participants()[4].aspectRatio, 4.0 / 3.0);
    // A repeated frame with the same size must not relay out, so the count stays at four, one per
    // participant.
    room->sendFrame(tracks[0], {640, 480}, colours[0]);
    QCOMPARE(relaid.size(), 4);
    QCOMPARE(
        visibleItems(view.contentItem(), QStringLiteral("tileLabel")).first()->property("text").toString(),
        QStringLiteral("Kalle"));
    // The relayout made new outputs; a frame each for the picture.
    for (qsizetype index = 0; index < tracks.size(); ++index)
        room->sendFrame(tracks[index], {640, 480}, colours[index]);
    keepShot(view, QStringLiteral("23-grid"));

    page->selectLayoutMode(int(CallLayoutMode::Pip));
    // With four videos in picture-in-picture mode, three show as thumbnails.
    QTRY_COMPARE(visibleItems(view.contentItem(), QStringLiteral("pipThumbnail")).size(), 3);
    for (qsizetype index = 0; index < tracks.size(); ++index)
        room->sendFrame(tracks[index], {640, 480}, colours[index]);
    keepShot(view, QStringLiteral("23-pip"));

    page->pointerActivity();
    // Advancing the fake 4000 ms timer after pointer activity must fade the control bar to opacity
    // 0.
    m_f.timerWith(4000ms)->advance(4000ms);
    QTRY_COMPARE(findItem(view, QStringLiteral("controlBar"))->opacity(), 0.0);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestVoiceCallView::relayoutKeepsEachVideoOutput()
{
    m_f.calls->present = {person(QStringLiteral("kalle-id"), QStringLiteral("Kalle")),
                          person(QStringLiteral("bernd-id"), QStringLiteral("Bernd"))};
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(show(view, QStringLiteral("screens/calls/VoiceCallScreen.qml"),
                 {{QStringLiteral("state"), QVariant::fromValue(page)}}));
    FakeCallRoom *room = m_f.calls->lastRoom();
    const QString kalle = room->publishRemoteVideo(QStringLiteral("kalle-id"));
    const QString bernd = room->publishRemoteVideo(QStringLiteral("bernd-id"));
    QTRY_COMPARE(visibleItems(view.contentItem(), QStringLiteral("callVideoOutput")).size(), 2);
    // QPointer turns null if an output item is destroyed, so the check at the end catches outputs
    // that were recreated instead of kept.
    QList<QPointer<QQuickItem>> outputs;
    for (QQuickItem *output : visibleItems(view.contentItem(), QStringLiteral("callVideoOutput")))
        outputs.append(output);
    // Counts both attach and detach calls in the fake's call log, so a detach and reattach during
    // a relayout would raise the total.
    const auto attaches = [this] {
        return m_f.calls->calls.filter(QStringLiteral("attachVideo")).size() +
               m_f.calls->calls.filter(QStringLiteral("detachVideo")).size();
    };
    const qsizetype attachedBefore = attaches();

    // Speaking, a new shape, another layout and a third participant on camera move the tiles;
    // the two outputs stay and stay attached.
    room->setSpeakers({QStringLiteral("kalle-id")});
    room->sendFrame(bernd, {480, 640});
    // A 480 × 640 frame gives 480 / 640 = 0.75.
    QTRY_COMPARE(page->participants()[2].aspectRatio, 0.75);
    page->selectLayoutMode(int(CallLayoutMode::Tiled));
    room->join(person(QStringLiteral("jule-id"), QStringLiteral("Jule")));
    const QString jule = room->publishRemoteVideo(QStringLiteral("jule-id"));
    QTRY_COMPARE(visibleItems(view.contentItem(), QStringLiteral("callVideoOutput")).size(), 3);
    for (const QPointer<QQuickItem> &output : outputs)
        QVERIFY(output && output->isVisible());
    // Only Jule's new video may add an attach; none of the relayouts may add an attach or a
    // detach.
    QCOMPARE(attaches(), attachedBefore + 1);
    // Each track must still feed exactly one sink, with no duplicates left over from the
    // relayouts.
    QCOMPARE(room->sinkCount(kalle), 1);
    QCOMPARE(room->sinkCount(bernd), 1);
    QCOMPARE(room->sinkCount(jule), 1);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestVoiceCallView::cardFloatsOverTheShellReopensAndHangsUp()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    // Minimising before the shell exists checks that the card state lives in the shared session
    // and not in any view.
    page->minimize();
    QTRY_VERIFY(m_f.session->cardShown());

    // The zero splash times let the splash finish at once, and passing the fixture's session makes
    // the shell show this call's card.
    RootViewFixture root(QStringLiteral("http://127.0.0.1:9"), {.splash = 0ms, .splashFade = 0ms},
                         m_f.session.get());
    root.signIn(QStringLiteral("token"));
    root.router.start();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(root.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(findItem(view, QStringLiteral("rail")));
    QTRY_VERIFY(!root.root->splashShown());
    QQuickItem *card = findItem(view, QStringLiteral("voiceCallCard"));
    QVERIFY(card && card->isVisible());
    // At the right edge, its top at half the window's height less 84.
    const QRectF placed = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    // Half of 720 less 84 gives a top of 276.
    QCOMPARE(placed.top(), 720.0 / 2 - 84);
    // 1280 less 6 gives a right edge of 1274.
    QCOMPARE(placed.right(), 1280.0 - 6);
    QCOMPARE(findItem(view, QStringLiteral("voiceCallCardTitle"))->property("text").toString(),
             QStringLiteral("Oi!"));
    keepShot(view, QStringLiteral("23-card"));

    // Taps reach the card above the shell.
    clickItem(view, findItem(view, QStringLiteral("voiceCallCardTitle")));
    // Tapping the title reopens the call page and hides the card.
    QVERIFY(!m_f.session->cardShown());
    QVERIFY(m_f.top()->inCall());
    // Reopening reuses the joined room, so the token request count stays at one.
    QCOMPARE(m_f.tokenRequests().size(), 1);

    m_f.top()->minimize();
    QTRY_VERIFY(card->isVisible());
    clickItem(view, findItem(view, QStringLiteral("voiceCallCardHangUp")));
    // Hanging up from the card clears the session's room and hides the card.
    QVERIFY(!m_f.session->room());
    QVERIFY(!card->isVisible());
    // The fake backend must have no connected room left after the hang-up.
    QCOMPARE(m_f.calls->connectedRooms(), 0);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

QTEST_MAIN(TestVoiceCallView)
#include "tst_voice_call_view.moc"
