#include "call_servers.h"
#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int longWait = 60000;
const QString room = QStringLiteral("chat-oi");
const QString alice = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");
const QString kalle = QStringLiteral("6f1c2b9e-3d4a-4c1e-9b7a-2a5d8e0f1c33");
const QString jule = QStringLiteral("jule-on-camera");
// How long the media of a muted member is watched, before and after the server asks to unmute.
constexpr int measuringWindowMs = 5000;
// Packets a muted microphone's stream may vary by between two windows: a second of live speech
// sends about fifty.
constexpr int rtpSlack = 25;

// The item `objectName` shows a picture: hundreds of colours around its middle (the test picture's
// grain), where an empty tile has one and text a few dozen shades. The screen may still show the
// frame before the item came, such as the empty call's text in the same place. False while the
// item is not there.
bool pictureIn(const ProgramRun &run, const QString &objectName)
{
    const std::optional<QPoint> middle = run.find(objectName);
    if (!middle)
        return false;
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QSet<QRgb> colours;
    for (int y = middle->y() - 40; y <= middle->y() + 40; y += 4) {
        for (int x = middle->x() - 60; x <= middle->x() + 60; x += 4)
            colours.insert(shot.pixel(x, y));
    }
    return colours.size() > 100;
}

// The call's controls hide 4 s after the pointer last moved: a move over the page brings them back.
bool wakeControls()
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("700"),
                    QStringLiteral("420")}) &&
           xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("720"),
                    QStringLiteral("440")});
}

// A control of the joined call, once the controls are up.
void clickControl(const ProgramRun &run, const QString &objectName)
{
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.find(objectName), longWait);
    clickItem(run, objectName);
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// The program's environment, with Chromium's fake microphone and camera.
QProcessEnvironment callEnvironment(const QTemporaryDir &home, const QString &serverUrl)
{
    QProcessEnvironment environment = isolatedEnvironment(home, serverUrl);
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--use-fake-device-for-media-stream"));
    return environment;
}

// The call page of the chat `title`: from the chat list, the chat's call button.
void openChatCall(const ProgramRun &run, const QString &title)
{
    clickItem(run, QStringLiteral("chatIcon"));
    QTRY_VERIFY_WITH_TIMEOUT(run.findText(title), longWait);
    const QPoint chatRow = *run.findText(title);
    click(chatRow.x(), chatRow.y());
    clickItem(run, QStringLiteral("headerCall"));
}

} // namespace

// `lumtra` in a call for real: from the chat's call button through the lobby into a room of the
// call-server double, where a scripted participant speaks and hears what the program sends.
class TestE2eCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void joinSpeakMuteLeaveAndCallAgain();
    void demoCallIsAnswered();

private:
    // The room's participant `identity` as the call server sees it; empty while absent.
    QJsonObject participant(const QString &identity)
    {
        const QJsonArray participants = m_servers.callState()[QStringLiteral("rooms")][room].toArray();
        for (const QJsonValue &entry : participants) {
            if (entry[QStringLiteral("identity")].toString() == identity)
                return entry.toObject();
        }
        return {};
    }
    // Its first track of `kind`; empty while it has none.
    QJsonObject track(const QString &identity, const QString &kind)
    {
        const QJsonArray tracks = participant(identity)[QStringLiteral("tracks")].toArray();
        for (const QJsonValue &entry : tracks) {
            if (entry[QStringLiteral("kind")].toString() == kind)
                return entry.toObject();
        }
        return {};
    }
    // Media arrives from that track and goes on arriving.
    bool flowing(const QString &identity, const QString &kind)
    {
        int first = 0;
        return QTest::qWaitFor(
            [&] {
                const int now = track(identity, kind)[QStringLiteral("rtpPackets")].toInt();
                if (first == 0)
                    first = now;
                return first > 0 && now > first;
            },
            longWait);
    }

    // RTP of Alice's tracks of `kind` that reached the call server: packets or payload bytes.
    int rtp(const QString &kind, bool payloadBytes = false)
    {
        return m_servers.rtpFrom(room, alice, kind, payloadBytes);
    }

    CallServers m_servers;
    QTemporaryDir m_home;
};

void TestE2eCall::initTestCase()
{
    QVERIFY2(m_servers.start(), qPrintable(m_servers.errorText()));
    // Signed in as Alice.
    const QString config = m_home.filePath(QStringLiteral(".config/vardel/lumtra/"));
    QVERIFY(QDir().mkpath(config));
    QVERIFY(writeFile(config + QStringLiteral("session.json"), R"({"chat_jwt":"test-token-alice"})"));
    QVERIFY(
        writeFile(config + QStringLiteral("preferences.json"),
                  R"({"chat_user_id":"3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f","beer_display_name":"Alice"})"));
}

void TestE2eCall::joinSpeakMuteLeaveAndCallAgain()
{
    // Kalle is in the chat's call already, as the app server reports it and as the call server
    // has him: speaking, with a tone.
    m_servers.app.control(
        "POST", QStringLiteral("/__test/voice/participants"),
        QJsonObject{{QStringLiteral("chatId"), room},
                    {QStringLiteral("participants"),
                     QJsonArray{QJsonObject{{QStringLiteral("identity"), kalle},
                                            {QStringLiteral("name"), QStringLiteral("Kalle")}}}}});
    m_servers.addScriptedParticipant(room, kalle, QStringLiteral("Kalle"), false);

    ProgramRun run(callEnvironment(m_home, m_servers.app.baseUrl()),
                   m_home.filePath(QStringLiteral("probe")));
    QVERIFY(run.started());

    // The chat's call page: the lobby with Kalle.
    openChatCall(run, QStringLiteral("Oi! Ruhrpott"));
    QTRY_VERIFY_WITH_TIMEOUT(run.findText(QStringLiteral("1 Person im Anruf")), longWait);

    // Joined: Alice's voice reaches the call server, Kalle's is subscribed, and his speaking shows.
    clickItem(run, QStringLiteral("joinButton"));
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.find(QStringLiteral("hangUpButton")), longWait);
    QVERIFY(!run.log().contains(QStringLiteral("noch nicht unterstützt")));
    QTRY_VERIFY_WITH_TIMEOUT(!track(alice, QStringLiteral("audio")).isEmpty(), longWait);
    QVERIFY(flowing(alice, QStringLiteral("audio")));
    QTRY_VERIFY_WITH_TIMEOUT(
        track(kalle, QStringLiteral("audio"))[QStringLiteral("subscribers")].toInt() >= 1, longWait);
    QVERIFY(!run.find(QStringLiteral("speakingBadge")));
    m_servers.scriptedSpeaking(room, kalle, true);
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("speakingBadge")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.find(QStringLiteral("hangUpButton")), longWait);
    keepShot(QStringLiteral("call-voice"));
    m_servers.scriptedSpeaking(room, kalle, false);
    QTRY_VERIFY_WITH_TIMEOUT(!run.find(QStringLiteral("speakingBadge")), longWait);

    // Mute and unmute, camera on and off: each reaches the call server.
    clickControl(run, QStringLiteral("callMicrophoneButton"));
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.findText(QStringLiteral("Stumm")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(track(alice, QStringLiteral("audio"))[QStringLiteral("muted")].toBool(),
                             longWait);
    clickControl(run, QStringLiteral("callMicrophoneButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!track(alice, QStringLiteral("audio"))[QStringLiteral("muted")].toBool(),
                             longWait);
    clickControl(run, QStringLiteral("callCameraButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!track(alice, QStringLiteral("video")).isEmpty(), longWait);
    QVERIFY(flowing(alice, QStringLiteral("video")));
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.findText(QStringLiteral("Kamera an")), longWait);
    clickControl(run, QStringLiteral("callCameraButton"));
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.findText(QStringLiteral("Kamera aus")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(track(alice, QStringLiteral("video")).isEmpty() ||
                                 track(alice, QStringLiteral("video"))[QStringLiteral("muted")].toBool(),
                             longWait);

    // Muted and camera off, the call server's unmute requests change nothing: nothing more is
    // captured or sent, and the bar still shows both off.
    clickControl(run, QStringLiteral("callMicrophoneButton"));
    QTRY_VERIFY_WITH_TIMEOUT(track(alice, QStringLiteral("audio"))[QStringLiteral("muted")].toBool(),
                             longWait);
    const int audioMuted = rtp(QStringLiteral("audio"));
    const int audioBytesMuted = rtp(QStringLiteral("audio"), true);
    QTest::qWait(measuringWindowMs);
    const int audioBefore = rtp(QStringLiteral("audio"));
    const int audioBytesBefore = rtp(QStringLiteral("audio"), true);
    const int videoBefore = rtp(QStringLiteral("video"));
    const qsizetype eventsBefore = m_servers.callState()[QStringLiteral("events")].toArray().size();
    QCOMPARE(m_servers.requestTrackMute(room, alice, QStringLiteral("audio"), false), 1);
    m_servers.requestTrackMute(room, alice, QStringLiteral("video"), false);
    QTest::qWait(measuringWindowMs);
    const int audioGrowth = rtp(QStringLiteral("audio")) - audioBefore;
    const int audioBytesGrowth = rtp(QStringLiteral("audio"), true) - audioBytesBefore;
    qInfo() << "muted microphone, audio packets / payload bytes in the 5 s before the unmute requests:"
            << audioBefore - audioMuted << "/" << audioBytesBefore - audioBytesMuted
            << "after:" << audioGrowth << "/" << audioBytesGrowth;
    QVERIFY(audioGrowth <= audioBefore - audioMuted + rtpSlack);
    // Silence is a few bytes a packet; the fake microphone's live tone many more.
    QVERIFY(audioBytesGrowth <= (audioBytesBefore - audioBytesMuted) * 6 / 5);
    QCOMPARE(rtp(QStringLiteral("video")), videoBefore);
    const QJsonArray events = m_servers.callState()[QStringLiteral("events")].toArray();
    for (qsizetype i = eventsBefore; i < events.size(); ++i) {
        const QJsonValue event = events[i];
        QVERIFY2(event[QStringLiteral("event")].toString() != QStringLiteral("mute") ||
                     event[QStringLiteral("identity")].toString() != alice ||
                     event[QStringLiteral("muted")].toBool(),
                 "the client switched a track on for the server");
    }
    QVERIFY(track(alice, QStringLiteral("audio"))[QStringLiteral("muted")].toBool());
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.findText(QStringLiteral("Stumm")), longWait);
    QVERIFY(!run.findText(QStringLiteral("Mikrofon")));
    QVERIFY(run.findText(QStringLiteral("Kamera aus")));

    // The member switches the microphone on; the call server's mute request is followed and shown.
    clickControl(run, QStringLiteral("callMicrophoneButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!track(alice, QStringLiteral("audio"))[QStringLiteral("muted")].toBool(),
                             longWait);
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.findText(QStringLiteral("Mikrofon")), longWait);
    QCOMPARE(m_servers.requestTrackMute(room, alice, QStringLiteral("audio"), true), 1);
    QTRY_VERIFY_WITH_TIMEOUT(track(alice, QStringLiteral("audio"))[QStringLiteral("muted")].toBool(),
                             longWait);
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.findText(QStringLiteral("Stumm")), longWait);
    QVERIFY(!run.findText(QStringLiteral("Mikrofon")));

    // Left: Alice is gone from the room, the page shows the lobby.
    clickControl(run, QStringLiteral("hangUpButton"));
    QTRY_VERIFY_WITH_TIMEOUT(participant(alice).isEmpty(), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("joinButton")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(run.findText(QStringLiteral("1 Person im Anruf")), longWait);
    keepShot(QStringLiteral("call-lobby"));

    // A second call connects.
    clickItem(run, QStringLiteral("joinButton"));
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.find(QStringLiteral("hangUpButton")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(!track(alice, QStringLiteral("audio")).isEmpty(), longWait);
    QVERIFY(flowing(alice, QStringLiteral("audio")));

    // Jule comes on camera: her picture shows in a tile, and again after minimising and reopening.
    m_servers.addScriptedParticipant(room, jule, QStringLiteral("Jule"), true);
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("videoTile")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(pictureIn(run, QStringLiteral("videoTile")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.find(QStringLiteral("hangUpButton")), longWait);
    keepShot(QStringLiteral("call-video"));
    clickControl(run, QStringLiteral("miniButton"));
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("voiceCallCard")), longWait);
    QVERIFY(flowing(alice, QStringLiteral("audio")));
    clickItem(run, QStringLiteral("voiceCallCardTitle"));
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("videoTile")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(pictureIn(run, QStringLiteral("videoTile")), longWait);
    clickControl(run, QStringLiteral("miniButton"));
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("voiceCallCard")), longWait);

    // Quitting with the call running lets the web engine go in order.
    closeWindow(run);
    QTRY_VERIFY_WITH_TIMEOUT(participant(alice).isEmpty(), longWait);
    QVERIFY2(!run.log().contains(QStringLiteral("WebEnginePage still not deleted")), qPrintable(run.log()));
}

// The demo as `scripts/run` starts it: signed in by QR code, the demo chat's call is empty until
// the member joins, then the scripted Kalle comes with a tone and a test picture, and leaves with
// the member.
void TestE2eCall::demoCallIsAnswered()
{
    const QString demoChat = QStringLiteral("chat-bubble-demo");
    CallServers demo;
    QVERIFY2(demo.start(CallServers::Mode::Demo), qPrintable(demo.errorText()));
    QTemporaryDir home;
    ProgramRun run(callEnvironment(home, demo.app.baseUrl()), home.filePath(QStringLiteral("probe")));
    QVERIFY(run.started());
    // The demo double confirms the QR code by itself.
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("rail")) && !run.find(QStringLiteral("splash")),
                             longWait);

    openChatCall(run, QStringLiteral("Bubble-Schau"));
    QTRY_VERIFY_WITH_TIMEOUT(run.findText(QStringLiteral("Kein aktiver Anruf")), longWait);

    clickItem(run, QStringLiteral("joinButton"));
    QTRY_VERIFY_WITH_TIMEOUT(wakeControls() && run.find(QStringLiteral("hangUpButton")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("videoTile")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(pictureIn(run, QStringLiteral("videoTile")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(demo.rtpFrom(demoChat, alice, QStringLiteral("audio")) > 0, longWait);
    keepShot(QStringLiteral("call-demo"));

    clickControl(run, QStringLiteral("hangUpButton"));
    QTRY_VERIFY_WITH_TIMEOUT(demo.callState()[QStringLiteral("rooms")][demoChat].toArray().isEmpty(),
                             longWait);
    QTRY_VERIFY_WITH_TIMEOUT(run.findText(QStringLiteral("Kein aktiver Anruf")), longWait);
    closeWindow(run);
}

// Grabs the display for the shots.
int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    TestE2eCall test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_e2e_call.moc"
