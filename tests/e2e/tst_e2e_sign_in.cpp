#include "build_settings.h"
#include "program_run.h"
#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

constexpr int longWait = 30000;

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Which of the libraries that load only with their first use (Qt WebEngine with the first web
// view, Qt Multimedia with the first sound, GStreamer with the radio's first stream) a process
// memory map holds.
QByteArrayList lazyLibrariesIn(const QByteArray &memoryMap)
{
    QByteArrayList found;
    for (const char *library : {"libQt6WebEngine", "libQt6Multimedia", "libgstreamer-1.0"}) {
        if (memoryMap.contains(library))
            found.append(library);
    }
    return found;
}

// Saves a picture of the display when LUMTRA_E2E_SHOTS names a folder.
void keepShot(const QString &name)
{
    const QString folder = qEnvironmentVariable("LUMTRA_E2E_SHOTS");
    if (!folder.isEmpty())
        screen().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The middle of the filled red confirm button of a dialog, if one is on screen.
std::optional<QPoint> redButton()
{
    const QImage image = screen();
    QRect box;
    int count = 0;
    for (int y = 100; y < image.height() - 60; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 200; x < image.width() - 200; ++x) {
            const QRgb pixel = line[x];
            if (qRed(pixel) > 235 && qGreen(pixel) > 60 && qGreen(pixel) < 110 && qBlue(pixel) > 60 &&
                qBlue(pixel) < 110) {
                box = box.united(QRect(x, y, 1, 1));
                ++count;
            }
        }
    }
    if (count < 300)
        return std::nullopt;
    return box.center();
}

} // namespace

// `lumtra` against the test double: QR sign-in, the shell with its socket, a restart that stays
// signed in, and sign-out to a new code.
class TestE2eSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signInRestartSignOut();

private:
    QString configFile(const QString &name) const
    {
        return m_home.filePath(QStringLiteral(".config/vardel/lumtra/") + name);
    }
    int codeRequests() { return int(m_server.requests(QStringLiteral("/api/auth/qr-init")).size()); }
    bool socketWith(const QString &token)
    {
        const QJsonArray sockets = m_server.sockets();
        for (const QJsonValue &socket : sockets) {
            if (socket.toObject().value(QStringLiteral("auth")).toObject().value(QStringLiteral("token")) ==
                QJsonValue(token))
                return true;
        }
        return false;
    }
    QByteArray fileText(const QString &name) const
    {
        QFile file(configFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TestServer m_server;
    QTemporaryDir m_home;
};

void TestE2eSignIn::initTestCase()
{
    const QUrl server(QString::fromUtf8(BuildSettings::chatServerUrl));
    if (server.host() != QLatin1StringView("127.0.0.1") && server.host() != QLatin1StringView("localhost"))
        QSKIP("the program is built for a server that is not on this machine");
    QVERIFY2(m_server.start(server.port(80)), qPrintable(m_server.errorText()));
    QVERIFY(m_home.isValid());
}

void TestE2eSignIn::signInRestartSignOut()
{
    QString token;
    {
        // Signed out: the sign-in page asks for a code; the phone (the double) confirms it.
        ProgramRun run(isolatedEnvironment(m_home));
        QVERIFY(run.started());
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[Router] desktop path=/ loggedIn=false")),
                                 longWait);
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[QrLogin] new code shown")), longWait);
        QCOMPARE(codeRequests(), 1);
        // No session bus answers here: the radio goes without the system's media controls.
        QVERIFY(run.logged(
            QStringLiteral("[Startup] radio audio handler ready, without system media controls: ")));
        // The sign-in page shows no web view and plays no sound.
        QVERIFY(run.memoryMap().contains("libQt6Quick"));
        QCOMPARE(lazyLibrariesIn(run.memoryMap()), QByteArrayList());
        QString windows;
        QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Lumtra$")},
                        &windows));
        QVERIFY(!windows.isEmpty());
        QTest::qWait(2500); // the splash fades before the picture is worth keeping
        keepShot(QStringLiteral("qr-login"));

        token = m_server
                    .control("POST", QStringLiteral("/__test/qr/answer"),
                             QJsonObject{{QStringLiteral("status"), QStringLiteral("confirmed")},
                                         {QStringLiteral("displayName"), QStringLiteral("Alice")}})
                    .toObject()
                    .value(QStringLiteral("token"))
                    .toString();
        QVERIFY(!token.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[Router] desktop path=/chats loggedIn=true")),
                                 longWait);
        QTRY_VERIFY_WITH_TIMEOUT(socketWith(token), longWait);
        QVERIFY(!run.log().contains(token));
        QTest::qWait(1000); // the shell's first frames, for the picture
        keepShot(QStringLiteral("shell"));
        QVERIFY(run.memoryMap().contains("libQt6Quick"));
        QCOMPARE(lazyLibrariesIn(run.memoryMap()), QByteArrayList());
        closeWindow(run);
    }

    // The token lies in the owner-only file, the rest in the preferences.
    QVERIFY(fileText(QStringLiteral("session.json")).contains(token.toUtf8()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(configFile(QStringLiteral("session.json"))) & others,
             QFileDevice::Permissions());
    QVERIFY(!fileText(QStringLiteral("preferences.json")).contains(token.toUtf8()));
    QVERIFY(fileText(QStringLiteral("preferences.json")).contains("chat_user_id"));

    {
        // Restarted: signed in at once, the socket back with the same session.
        ProgramRun run(isolatedEnvironment(m_home));
        QVERIFY(run.started());
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[Router] desktop path=/ loggedIn=true")),
                                 longWait);
        QTRY_VERIFY_WITH_TIMEOUT(socketWith(token), longWait);
        QCOMPARE(codeRequests(), 1);

        // Sign-out through the rail's button and the dialog's red "Abmelden".
        // The splash takes the first clicks; the button's tooltip takes clicks while it shows.
        std::optional<QPoint> confirm;
        for (int attempt = 0; attempt < 10 && !confirm; ++attempt) {
            QTest::qWait(800);
            click(32, 720 - 8 - 24);
            QTest::qWait(700);
            confirm = redButton();
        }
        keepShot(QStringLiteral("sign-out-dialog"));
        QVERIFY2(confirm, "the sign-out dialog did not appear");
        click(confirm->x(), confirm->y());
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[OAuthService] signOut done, prefs cleared")),
                                 longWait);
        QTRY_COMPARE_WITH_TIMEOUT(codeRequests(), 2, longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!socketWith(token), longWait);
        QCOMPARE(m_server.requests(QStringLiteral("/api/auth/device")).size(), 1);
        closeWindow(run);
    }
    QVERIFY(!fileText(QStringLiteral("session.json")).contains(token.toUtf8()));
    QVERIFY(!fileText(QStringLiteral("preferences.json")).contains("chat_user_id"));
    QVERIFY(fileText(QStringLiteral("preferences.json")).contains("device_id"));
    const QJsonArray failures = m_server.contractFailures();
    QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
}

QTEST_MAIN(TestE2eSignIn)
#include "tst_e2e_sign_in.moc"
