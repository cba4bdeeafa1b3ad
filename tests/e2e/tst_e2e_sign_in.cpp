#include "api/app_server.h"
#include "build_settings.h"
#include "fake_connectivity.h"
#include "memory_preferences.h"
#include "services/chat/chat_service.h"
#include "services/store/database/database_worker.h"
#include "services/store/offline_queue_service.h"
#include "test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

constexpr int longWait = 30000;

// One run of the program, its log collected as it is written, with the view probe loaded into it.
class ProgramRun
{
public:
    ProgramRun(QProcessEnvironment environment, const QString &probeSocket, const QStringList &arguments = {})
        : m_probeSocket(probeSocket)
    {
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(LUMTRA_VIEW_PROBE_PLUGINS));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                           QStringLiteral("lumtraviewprobe:") + probeSocket);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                         [this] { m_log += QString::fromUtf8(m_process.readAllStandardOutput()); });
        m_process.start(QStringLiteral(LUMTRA_BINARY), arguments);
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() { return m_process.waitForStarted(10000); }
    bool logged(const QString &text) const { return m_log.contains(text); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    // The program's memory map: the files it has loaded.
    QByteArray memoryMap() const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    }
    const QString &log() const { return m_log; }

    // The screen position of the middle of the view's item `objectName` while it is shown.
    std::optional<QPoint> find(const QString &objectName) const
    {
        QLocalSocket probe;
        probe.connectToServer(m_probeSocket);
        if (!probe.waitForConnected(2000))
            return std::nullopt;
        probe.write("find " + objectName.toUtf8() + '\n');
        while (!probe.canReadLine()) {
            if (!probe.waitForReadyRead(2000))
                return std::nullopt;
        }
        const QList<QByteArray> answer = probe.readLine().trimmed().split(' ');
        if (answer.size() != 2)
            return std::nullopt;
        return QPoint(answer.at(0).toInt(), answer.at(1).toInt());
    }

private:
    QString m_probeSocket;
    QProcess m_process;
    QString m_log;
};

bool xdotool(const QStringList &arguments, QString *output = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral(LUMTRA_XDOTOOL), arguments);
    if (!tool.waitForFinished(10000))
        return false;
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return tool.exitCode() == 0;
}

// Comes from elsewhere each time: a pointer resting on a button brings its tooltip, which takes
// the next click.
void click(int x, int y)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("640"),
             QStringLiteral("300")});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")});
}

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Which of the libraries that load only with their first use (Qt WebEngine with the first web
// view, Qt Multimedia with the first sound) a process memory map holds.
QByteArrayList lazyLibrariesIn(const QByteArray &memoryMap)
{
    QByteArrayList found;
    for (const char *library : {"libQt6WebEngine", "libQt6Multimedia"}) {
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

// A window of one colour that lies over everything when shown.
class Cover : public QRasterWindow
{
public:
    static inline const QColor colour{255, 0, 255};

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), colour); }
};

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Stores the texts in the offline queue at `path`, as the program does while it is offline.
bool queueTexts(const QString &path, const QStringList &localIds)
{
    MemoryPreferences preferences;
    FakeConnectivity connectivity;
    connectivity.setOnline(false);
    QNetworkAccessManager network;
    const AppServer server(network, &preferences, QStringLiteral("http://127.0.0.1:9"));
    ChatService chat(&preferences, &connectivity, QStringLiteral("http://127.0.0.1:9"), ChatService::Timing{},
                     ChatService::RestServices{.server = server});
    OfflineQueueService queue(chat, &connectivity, path, DatabaseWorker::instance());
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QCoro::waitFor(queue.init()))
        return false;
    for (const QString &localId : localIds) {
        if (!QCoro::waitFor(
                queue.enqueue(localId, QStringLiteral("chat-kalle"), QStringLiteral("Oi ") + localId)))
            return false;
    }
    return true;
}

} // namespace

// `lumtra` against the test double: QR sign-in, the shell with its socket, a restart that stays
// signed in, sign-out to a new code; and one running copy per user.
class TestE2eSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signInRestartSignOut();
    void aSecondStartHandsOverToTheRunningCopy();

private:
    // A home of its own for the program, each with its own folders.
    struct Home
    {
        QTemporaryDir dir;

        QString configFile(const QString &name) const
        {
            return dir.filePath(QStringLiteral(".config/vardel/lumtra/") + name);
        }
        QString dataFolder() const { return dir.filePath(QStringLiteral(".local/share/vardel/lumtra")); }
        QString probeSocket(const QString &run) const { return dir.filePath(QStringLiteral("probe-") + run); }
        QByteArray fileText(const QString &name) const
        {
            QFile file(configFile(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        QProcessEnvironment environment() const;
    };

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
    // Clicks the view's item `objectName` once it is shown, no splash lies over it and it has
    // stayed in place for a while (a page may still be sliding in).
    void clickItem(const ProgramRun &run, const QString &objectName)
    {
        std::optional<QPoint> last;
        QElapsedTimer inPlace;
        const auto atRest = [&run, &objectName, &last, &inPlace] {
            const std::optional<QPoint> now = run.find(objectName);
            if (!now || now != last || run.find(QStringLiteral("splash"))) {
                last = now;
                inPlace.start();
                return false;
            }
            return inPlace.elapsed() >= 300;
        };
        QVERIFY2(QTest::qWaitFor(atRest, longWait),
                 qPrintable(objectName + QStringLiteral(" never came to rest")));
        click(last->x(), last->y());
    }
    void closeWindow(ProgramRun &run)
    {
        clickItem(run, QStringLiteral("closeButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!run.running(), longWait);
    }

    TestServer m_server;
};

void TestE2eSignIn::initTestCase()
{
    const QUrl server(QString::fromUtf8(BuildSettings::chatServerUrl));
    if (server.host() != QLatin1StringView("127.0.0.1") && server.host() != QLatin1StringView("localhost"))
        QSKIP("the program is built for a server that is not on this machine");
    QVERIFY2(m_server.start(server.port(80)), qPrintable(m_server.errorText()));
}

QProcessEnvironment TestE2eSignIn::Home::environment() const
{
    // No keyring answers here, so the token goes to the owner-only file.
    QDir(dir.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-session-bus")));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true;qt.*.debug=false"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

void TestE2eSignIn::signInRestartSignOut()
{
    Home home;
    QString token;
    {
        // Signed out: the sign-in page asks for a code; the phone (the double) confirms it.
        ProgramRun run(home.environment(), home.probeSocket(QStringLiteral("first")));
        QVERIFY(run.started());
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[Router] desktop path=/ loggedIn=false")),
                                 longWait);
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[QrLogin] new code shown")), longWait);
        QCOMPARE(codeRequests(), 1);
        // The sign-in page shows no web view and plays no sound.
        QVERIFY(run.memoryMap().contains("libQt6Quick"));
        QCOMPARE(lazyLibrariesIn(run.memoryMap()), QByteArrayList());
        QString windows;
        QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Lumtra$")},
                        &windows));
        QVERIFY(!windows.isEmpty());
        // The data folder is the user's alone from the first start on.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(home.dataFolder()) & others, QFileDevice::Permissions());
        QTRY_VERIFY_WITH_TIMEOUT(
            !run.find(QStringLiteral("splash")) && run.find(QStringLiteral("qrSubtitle")), longWait);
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
        QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("rail")), longWait);
        keepShot(QStringLiteral("shell"));
        QVERIFY(run.memoryMap().contains("libQt6Quick"));
        QCOMPARE(lazyLibrariesIn(run.memoryMap()), QByteArrayList());
        closeWindow(run);
    }

    // The token lies in the owner-only file, the rest in the preferences.
    QVERIFY(home.fileText(QStringLiteral("session.json")).contains(token.toUtf8()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(home.configFile(QStringLiteral("session.json"))) & others,
             QFileDevice::Permissions());
    QVERIFY(!home.fileText(QStringLiteral("preferences.json")).contains(token.toUtf8()));
    QVERIFY(home.fileText(QStringLiteral("preferences.json")).contains("chat_user_id"));

    {
        // Restarted: signed in at once, the socket back with the same session.
        ProgramRun run(home.environment(), home.probeSocket(QStringLiteral("second")));
        QVERIFY(run.started());
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[Router] desktop path=/ loggedIn=true")),
                                 longWait);
        QTRY_VERIFY_WITH_TIMEOUT(socketWith(token), longWait);
        QCOMPARE(codeRequests(), 1);

        // Sign-out through the rail's button and the dialog's "Abmelden".
        clickItem(run, QStringLiteral("logoutButton"));
        QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("confirmButton")), longWait);
        keepShot(QStringLiteral("sign-out-dialog"));
        clickItem(run, QStringLiteral("confirmButton"));
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[OAuthService] signOut done, prefs cleared")),
                                 longWait);
        QTRY_COMPARE_WITH_TIMEOUT(codeRequests(), 2, longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!socketWith(token), longWait);
        QCOMPARE(m_server.requests(QStringLiteral("/api/auth/device")).size(), 1);
        closeWindow(run);
    }
    QVERIFY(!home.fileText(QStringLiteral("session.json")).contains(token.toUtf8()));
    QVERIFY(!home.fileText(QStringLiteral("preferences.json")).contains("chat_user_id"));
    QVERIFY(home.fileText(QStringLiteral("preferences.json")).contains("device_id"));
    const QJsonArray failures = m_server.contractFailures();
    QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
}

void TestE2eSignIn::aSecondStartHandsOverToTheRunningCopy()
{
    m_server.reset();
    Home home;
    // Signed in as Alice, with three texts written while the connection was down.
    QVERIFY(QDir().mkpath(home.configFile(QString())));
    QVERIFY(writeFile(home.configFile(QStringLiteral("session.json")), R"({"chat_jwt":"test-token-alice"})"));
    QVERIFY(
        writeFile(home.configFile(QStringLiteral("preferences.json")),
                  R"({"chat_user_id":"3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f","beer_display_name":"Alice"})"));
    const QStringList localIds{QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001"),
                               QStringLiteral("a1a1a1a1-0000-4000-8000-000000000002"),
                               QStringLiteral("a1a1a1a1-0000-4000-8000-000000000003")};
    QVERIFY(queueTexts(QDir(home.dataFolder()).filePath(QString::fromLatin1(OfflineQueueService::fileName)),
                       localIds));

    // Started at once, either may become the running copy.
    ProgramRun one(home.environment(), home.probeSocket(QStringLiteral("one")));
    ProgramRun other(home.environment(), home.probeSocket(QStringLiteral("other")));
    QVERIFY(one.started() && other.started());
    QTRY_VERIFY_WITH_TIMEOUT(!one.running() || !other.running(), longWait);
    ProgramRun &first = one.running() ? one : other;
    const ProgramRun &second = one.running() ? other : one;
    QVERIFY2(second.exitCode() == 0 &&
                 second.logged(QStringLiteral("[SingleInstance] handed over to the running copy")),
             qPrintable(second.log()));
    QVERIFY(!second.logged(QStringLiteral("[Router]")));
    QVERIFY(first.running());

    // The texts go out once, from the one copy.
    const auto sentIds = [this] {
        QStringList ids;
        const QJsonArray events =
            m_server.control("GET", QStringLiteral("/__test/socket/events?event=message:send")).toArray();
        for (const QJsonValue &event : events)
            ids.append(event[u"args"][0][u"localId"].toString());
        ids.sort();
        return ids;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sentIds(), localIds, longWait);

    // Covered by another window, the running copy comes back to the front at the next start.
    QTRY_VERIFY_WITH_TIMEOUT(!first.find(QStringLiteral("splash")) && first.find(QStringLiteral("rail")),
                             longWait);
    Cover cover;
    cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
    cover.show();
    cover.requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    const QPoint middle = QGuiApplication::primaryScreen()->geometry().center();
    QTRY_COMPARE_WITH_TIMEOUT(screen().pixelColor(middle), Cover::colour, longWait);
    // It comes with an e-mail sign-in link, which reaches the running copy as a later link.
    const QString link =
        m_server
            .control("POST", QStringLiteral("/__test/identity/email-link"),
                     QJsonObject{{QStringLiteral("email"), QStringLiteral("alice@example.test")}})
            .toObject()
            .value(QStringLiteral("appLink"))
            .toString();
    ProgramRun third(home.environment(), home.probeSocket(QStringLiteral("third")), {link});
    QVERIFY(third.started());
    QTRY_VERIFY_WITH_TIMEOUT(!third.running(), longWait);
    QCOMPARE(third.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(first.logged(QStringLiteral("[AppLinks] a later start handed over a link")),
                             longWait);
    QVERIFY(!first.log().contains(link));
    QTRY_VERIFY_WITH_TIMEOUT(screen().pixelColor(middle) != Cover::colour, longWait);
    QString lumtraWindows;
    QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Lumtra$")},
                    &lumtraWindows));
    QString focused;
    QTRY_VERIFY_WITH_TIMEOUT(xdotool({QStringLiteral("getwindowfocus")}, &focused) &&
                                 lumtraWindows.split(QLatin1Char('\n')).contains(focused),
                             longWait);
    keepShot(QStringLiteral("raised"));

    closeWindow(first);
    QCOMPARE(sentIds(), localIds);
    const QJsonArray failures = m_server.contractFailures();
    QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
}

QTEST_MAIN(TestE2eSignIn)
#include "tst_e2e_sign_in.moc"
