#include "api/app_server.h"
#include "fake_connectivity.h"
#include "memory_preferences.h"
#include "program_run.h"
#include "services/chat/chat_service.h"
#include "services/store/database/database_worker.h"
#include "services/store/offline_queue_service.h"
#include "test_server.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

constexpr int longWait = 60000;

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Which of the libraries that load only with their first use (Qt WebEngine with the first web
// view, Qt Multimedia with the first sound, GStreamer with the radio's first stream, the shader
// compiler of the graphical effects with the full radio player's blur) a process memory map holds.
QByteArrayList lazyLibrariesIn(const QByteArray &memoryMap)
{
    QByteArrayList found;
    for (const char *library :
         {"libQt6WebEngine", "libQt6Multimedia", "libgstreamer-1.0", "libQt6ShaderTools"}) {
        if (memoryMap.contains(library))
            found.append(library);
    }
    return found;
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
    void aRoundOfThePagesLeavesTheLogQuiet();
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
    TestServer m_server;
};

void TestE2eSignIn::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void TestE2eSignIn::signInRestartSignOut()
{
    Home home;
    QString token;
    {
        // Signed out: the sign-in page asks for a code; the phone (the double) confirms it.
        ProgramRun run(isolatedEnvironment(home.dir, m_server.baseUrl()),
                       home.probeSocket(QStringLiteral("first")));
        QVERIFY(run.started());
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[Router] desktop path=/ loggedIn=false")),
                                 longWait);
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[QrLogin] new code shown")), longWait);
        QCOMPARE(codeRequests(), 1);
        // No session bus answers here: the radio goes without the system's media controls.
        QTRY_VERIFY(run.logged(
            QStringLiteral("[Startup] radio audio handler ready, without system media controls: ")));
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
        QTRY_VERIFY2_WITH_TIMEOUT(
            !run.find(QStringLiteral("splash")) && run.find(QStringLiteral("qrSubtitle")),
            qPrintable(run.describe({QStringLiteral("splash"), QStringLiteral("qrSubtitle")})), longWait);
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

        // The full player blurs the window behind it; the effects come with it.
        clickItem(run, QStringLiteral("miniBarTitle"));
        QTRY_VERIFY2_WITH_TIMEOUT(run.find(QStringLiteral("fullPlayerBlurEffect")),
                                  qPrintable(run.describe({QStringLiteral("fullPlayer")})), longWait);
        QCOMPARE(lazyLibrariesIn(run.memoryMap()), QByteArrayList{"libQt6ShaderTools"});
        clickItem(run, QStringLiteral("fullPlayerClose"));
        QTRY_VERIFY_WITH_TIMEOUT(!run.find(QStringLiteral("fullPlayer")), longWait);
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
        // Restarted: signed in at once, the socket back with the same session, and home at "/"
        // with its sections filled from the double; its seed's events lie too far ahead, so one
        // of them comes dated today.
        m_server.setNextAnswer(
            {.path = QStringLiteral("/api/events"),
             .body =
                 QJsonObject{{"events", QJsonArray{QJsonObject{
                                            {"id", 101},
                                            {"title", "Heimspiel im Bunker"},
                                            {"slug", "heimspiel-im-bunker"},
                                            {"start_date", QDate::currentDate().toString(Qt::ISODate)}}}}},
             .times = 100});
        ProgramRun run(isolatedEnvironment(home.dir, m_server.baseUrl()),
                       home.probeSocket(QStringLiteral("second")));
        QVERIFY(run.started());
        QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[Router] desktop path=/ loggedIn=true")),
                                 longWait);
        QTRY_VERIFY_WITH_TIMEOUT(socketWith(token), longWait);
        QCOMPARE(codeRequests(), 1);
        // The station on air, the gathering, the event, the active drinkers, those of the last 24 hours.
        for (const char *text : {"ON AIR", "DJ TESTPOGO", "WO GEHT'S HIN?", "Tresen-Session",
                                 "Heimspiel im Bunker", "AKTIVE TRINKER", "TRINKER (24H)"})
            QTRY_VERIFY2_WITH_TIMEOUT(run.findText(QString::fromUtf8(text)), text, longWait);
        for (const char *name : {"beerDrinkerRow", "drinkerBadge"})
            QTRY_VERIFY2_WITH_TIMEOUT(run.find(QString::fromUtf8(name)), name, longWait);
        QTRY_VERIFY2_WITH_TIMEOUT(!run.find(QStringLiteral("splash")),
                                  qPrintable(run.describe({QStringLiteral("splash")})), longWait);
        keepShot(QStringLiteral("home"));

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

// Signed in, the rail's pages, a chat and the channel browser, signed out: the QML engine says
// nothing, and no tooltip outlives the page that showed it.
void TestE2eSignIn::aRoundOfThePagesLeavesTheLogQuiet()
{
    Home home;
    ProgramRun run(isolatedEnvironment(home.dir, m_server.baseUrl()),
                   home.probeSocket(QStringLiteral("round")));
    QVERIFY(run.started());
    QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[QrLogin] new code shown")), longWait);
    m_server.control("POST", QStringLiteral("/__test/qr/answer"),
                     QJsonObject{{QStringLiteral("status"), QStringLiteral("confirmed")},
                                 {QStringLiteral("displayName"), QStringLiteral("Alice")}});
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("rail")) && !run.find(QStringLiteral("splash")),
                             longWait);

    for (const char *page : {"destination0", "destination1", "destination2", "destination3"})
        clickItem(run, QString::fromLatin1(page));
    clickItem(run, QStringLiteral("chatTile"));
    QTRY_VERIFY2_WITH_TIMEOUT(run.find(QStringLiteral("composerField")),
                              qPrintable(run.describe({QStringLiteral("composerField")})), longWait);
    clickItem(run, QStringLiteral("channelBrowserButton"));
    QTRY_VERIFY2_WITH_TIMEOUT(run.find(QStringLiteral("channelRow")),
                              qPrintable(run.describe({QStringLiteral("channelRow")})), longWait);

    const int codes = codeRequests();
    clickItem(run, QStringLiteral("logoutButton"));
    clickItem(run, QStringLiteral("confirmButton"));
    QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[OAuthService] signOut done, prefs cleared")),
                             longWait);
    QTRY_COMPARE_WITH_TIMEOUT(codeRequests(), codes + 1, longWait);
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("qrSubtitle")), longWait);
    for (const char *tip : {"Einstellungen", "Abmelden", "Zurück", "Kanalbrowser"})
        QTRY_VERIFY2_WITH_TIMEOUT(!run.findText(QString::fromUtf8(tip)), tip, longWait);
    closeWindow(run);

    // Every warning of the QML engine names its file and line.
    static const QRegularExpression qmlWarning(QStringLiteral(R"(\.qml:\d+|TypeError|ReferenceError)"));
    QStringList warnings;
    for (const QString &line : run.log().split(QLatin1Char('\n'))) {
        if (qmlWarning.match(line).hasMatch())
            warnings.append(line);
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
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
    ProgramRun one(isolatedEnvironment(home.dir, m_server.baseUrl()),
                   home.probeSocket(QStringLiteral("one")));
    ProgramRun other(isolatedEnvironment(home.dir, m_server.baseUrl()),
                     home.probeSocket(QStringLiteral("other")));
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
    QTRY_VERIFY2_WITH_TIMEOUT(!first.find(QStringLiteral("splash")) && first.find(QStringLiteral("rail")),
                              qPrintable(first.describe({QStringLiteral("splash"), QStringLiteral("rail")})),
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
    ProgramRun third(isolatedEnvironment(home.dir, m_server.baseUrl()),
                     home.probeSocket(QStringLiteral("third")), {link});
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
