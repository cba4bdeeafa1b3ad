#include "call_servers.h"
#include "process_tree.h"
#include "services/desktop_call_client.h"
#include "web_engine_setup.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QTest>

namespace {

const QString chatOi = QStringLiteral("chat-oi");

int webEngineProcesses(const QString &type)
{
    return countOfType(processTree(), type);
}

// Every web engine helper, whatever its type.
int allWebEngineProcesses()
{
    int count = 0;
    for (const ChildProcess &process : processTree()) {
        if (!process.type.isEmpty())
            ++count;
    }
    return count;
}

} // namespace

// The web engine runs only while a call page is shown: no helper before the first lobby, the
// call page's renderer, prepared while a lobby shows, goes within 5 s after the lobby closes
// without a join and after each call ends. The two zygotes the engine keeps after its first page
// are counted apart.
class TestCallProcesses : public QObject
{
    Q_OBJECT

private slots:
    void webEngineRunsOnlyWhileACallPageIsShown();

private:
    void oneLobby();
    void oneCall();

    CallServers m_servers;
    DesktopCallClient m_client;
};

// A lobby closed without a join: its prepared room goes unused.
void TestCallProcesses::oneLobby()
{
    CallRoom *room = m_client.createRoom();
    room->prepare(m_servers.callServerUrl());
    QTRY_COMPARE_WITH_TIMEOUT(webEngineProcesses(QStringLiteral("renderer")), 1, 30000);
    room->release();
    delete room;
    QTRY_COMPARE_WITH_TIMEOUT(webEngineProcesses(QStringLiteral("renderer")), 0, 5000);
}

// A call as the lobby makes it: prepared, then joined.
void TestCallProcesses::oneCall()
{
    const QString token = m_servers.roomToken(chatOi, QStringLiteral("test-token-alice"));
    CallRoom *room = m_client.createRoom();
    room->prepare(m_servers.callServerUrl());
    QCOMPARE(QCoro::waitFor(room->connectToRoom(m_servers.callServerUrl(), token)), QString());
    QCOMPARE(QCoro::waitFor(room->setMicrophoneEnabled(true)), QString());
    QCOMPARE(webEngineProcesses(QStringLiteral("renderer")), 1);
    // As a hang-up: disconnect, not awaited, then let go.
    room->disconnectFromRoom();
    room->release();
    delete room;
    QTRY_COMPARE_WITH_TIMEOUT(webEngineProcesses(QStringLiteral("renderer")), 0, 5000);
}

void TestCallProcesses::webEngineRunsOnlyWhileACallPageIsShown()
{
    QVERIFY2(m_servers.start(), qPrintable(m_servers.errorText()));
    QCOMPARE(allWebEngineProcesses(), 0);
    oneLobby();
    const int zygotes = webEngineProcesses(QStringLiteral("zygote"));
    QVERIFY(zygotes <= 2);
    oneCall();
    oneCall();
    oneLobby();
    QCOMPARE(webEngineProcesses(QStringLiteral("zygote")), zygotes);
}

int main(int argc, char *argv[])
{
    prepareWebEngine();
    QGuiApplication application(argc, argv);
    TestCallProcesses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_call_processes.moc"
