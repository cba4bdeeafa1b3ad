#include "program_run.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

constexpr int longWait = 60000;

const QString player = QStringLiteral("org.mpris.MediaPlayer2.lumtra");
const QString playerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A call to the program's MPRIS player on the session bus; what dbus-send printed.
QString busCall(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("dbus-send"),
               QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=") + player, playerPath} +
                   arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

QString playerProperty(const QString &name)
{
    return busCall({QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                    QStringLiteral("string:") + playerInterface, QStringLiteral("string:") + name});
}

} // namespace

// `lumtra` on a session bus of its own (the test runs under dbus-run-session), signed in against
// the test double, played and paused from the system media controls into a silent sink.
class TestE2eRadio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mediaKeysPlayAndPause();

private:
    TestServer m_server;
    QTemporaryDir m_home;
};

void TestE2eRadio::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    QVERIFY(m_home.isValid());
}

void TestE2eRadio::mediaKeysPlayAndPause()
{
    QProcessEnvironment environment = isolatedEnvironment(m_home, m_server.baseUrl());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("LUMTRA_AUDIO_SINK"), QStringLiteral("fakesink sync=true"));
    ProgramRun run(environment, m_home.filePath(QStringLiteral("probe")));
    QVERIFY(run.started());
    QTRY_VERIFY_WITH_TIMEOUT(
        run.logged(QStringLiteral("[Startup] radio audio handler ready, with system media controls")),
        longWait);
    QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[QrLogin] new code shown")), longWait);
    // Signed out, the radio state does not exist yet: nothing asks for now-playing.
    QCOMPARE(m_server.requests(QStringLiteral("/api/nowplaying/radio-kalvory")).size(), 0);
    m_server.control("POST", QStringLiteral("/__test/qr/answer"),
                     QJsonObject{{QStringLiteral("status"), QStringLiteral("confirmed")},
                                 {QStringLiteral("displayName"), QStringLiteral("Alice")}});
    QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[Router] desktop path=/chats loggedIn=true")),
                             longWait);

    // The shell made the radio state, which asks the home station what it plays.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(QStringLiteral("/api/nowplaying/radio-kalvory")).isEmpty(),
                             longWait);
    QCOMPARE(playerProperty(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("\"Stopped\"")), true);

    // A media key: the player has no source yet, so the radio plays the home stream.
    busCall({playerInterface + QStringLiteral(".PlayPause")});
    const QString stream = QStringLiteral("/listen/radio-kalvory/radio.mp3");
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(stream).isEmpty(), longWait);
    const QJsonObject request = m_server.requests(stream).first().toObject();
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\d{13}$")).match(request[u"query"][u"t"].toString()).hasMatch(),
        QJsonDocument(request).toJson().constData());
    QCOMPARE(request[u"headers"][u"user-agent"].toString(), QStringLiteral("lumtra/1.0.0 (Macintosh)"));
    QTRY_VERIFY_WITH_TIMEOUT(
        playerProperty(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("\"Playing\"")), longWait);
    QTRY_VERIFY_WITH_TIMEOUT(
        playerProperty(QStringLiteral("Metadata")).contains(QStringLiteral("\"Schicht im Schacht\"")),
        longWait);

    busCall({playerInterface + QStringLiteral(".PlayPause")});
    QTRY_VERIFY_WITH_TIMEOUT(
        playerProperty(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("\"Paused\"")), longWait);
    closeWindow(run);
    const QJsonArray failures = m_server.contractFailures();
    QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
}

QTEST_MAIN(TestE2eRadio)
#include "tst_e2e_radio.moc"
