/*
 * Starts the program as a child process with a view probe plugin loaded through QT_PLUGIN_PATH and
 * QT_QPA_GENERIC_PLUGINS, and talks to that probe over a local socket, one request line and one
 * answer line per connection. find, findText, framesDrawn and describe all go through askProbe,
 * with pointAnswer parsing "x y" answers into points. isolatedEnvironment gives the program its
 * own home and XDG folders, no session bus and the test server's address. clickItem waits for an
 * item to stop moving and the splash to be gone, then clicks it through xdotool; closeWindow
 * clicks the close button and waits for the program to end.
 */
#include "program_run.h"

#include "build_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocalSocket>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Used by clickItem and closeWindow for waits on the program's window.
constexpr int longWait = 30000;
// A busy program answers late, not never: the first frames of a page (llvmpipe compiles their
// shaders) can hold its event loop for seconds on a loaded machine. Read as "not shown", a late
// answer would turn a condition that has come true false again, and a QTRY wait then fails at once.
constexpr int probeAnswerWait = 30000;

} // namespace

// The probe plugin is found through the plugin path and told which socket to serve. Merged
// channels let m_log hold stdout and stderr in the order they arrived.
ProgramRun::ProgramRun(QProcessEnvironment environment, const QString &probeSocket,
                       const QStringList &arguments)
    : m_probeSocket(probeSocket)
{
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), pathFromTestBinaries(LUMTRA_VIEW_PROBE_PLUGINS));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                       QStringLiteral("lumtraviewprobe:") + probeSocket);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { m_log += QString::fromUtf8(m_process.readAllStandardOutput()); });
    m_process.start(pathFromTestBinaries(LUMTRA_BINARY), arguments);
}

ProgramRun::~ProgramRun()
{
    // What the program said, for the failure's reader.
    if (QTest::currentTestFailed())
        qInfo().noquote() << "[program log]\n" << m_log;
    // A program still running at the end is killed and given up to 5 s to go.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Read straight from /proc for the child's pid; empty when the file cannot be opened.
QByteArray ProgramRun::memoryMap() const
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

std::optional<QPoint> ProgramRun::find(const QString &objectName) const
{
    return pointAnswer(askProbe("find " + objectName.toUtf8()));
}

std::optional<QPoint> ProgramRun::findText(const QString &text) const
{
    return pointAnswer(askProbe("text " + text.toUtf8()));
}

std::optional<qint64> ProgramRun::framesDrawn() const
{
    const std::optional<QByteArray> answer = askProbe("frames");
    bool ok = false;
    const qint64 frames = answer ? answer->toLongLong(&ok) : 0;
    // No answer, or an answer that is not a number, gives nullopt rather than 0.
    return ok ? std::optional(frames) : std::nullopt;
}

// Gives the probe's raw answer, or "no answer", for each name, then whether the program still runs
// or how it ended, for failure messages.
QString ProgramRun::describe(const QStringList &objectNames) const
{
    QStringList parts;
    for (const QString &name : objectNames) {
        const std::optional<QByteArray> answer = askProbe("find " + name.toUtf8());
        parts.append(name + QStringLiteral(": ") +
                     (answer ? QString::fromUtf8(*answer) : QStringLiteral("no answer")));
    }
    parts.append(running() ? QStringLiteral("running") : QStringLiteral("ended with %1").arg(exitCode()));
    return parts.join(QStringLiteral(", "));
}

// A new connection for each request. Connecting and each read wait up to probeAnswerWait, and a
// timeout at either step gives nullopt; the answer is the first line with surrounding whitespace
// trimmed.
std::optional<QByteArray> ProgramRun::askProbe(const QByteArray &request) const
{
    QLocalSocket probe;
    probe.connectToServer(m_probeSocket);
    if (!probe.waitForConnected(probeAnswerWait))
        return std::nullopt;
    probe.write(request + '\n');
    while (!probe.canReadLine()) {
        if (!probe.waitForReadyRead(probeAnswerWait))
            return std::nullopt;
    }
    return probe.readLine().trimmed();
}

// Only an answer of exactly two space-separated parts becomes a point, so a "not found" answer or
// no answer gives nullopt.
std::optional<QPoint> ProgramRun::pointAnswer(const std::optional<QByteArray> &answer)
{
    const QList<QByteArray> parts = answer ? answer->split(' ') : QList<QByteArray>();
    if (parts.size() != 2)
        return std::nullopt;
    return QPoint(parts.at(0).toInt(), parts.at(1).toInt());
}

QProcessEnvironment isolatedEnvironment(const QTemporaryDir &home, const QString &serverUrl)
{
    // The runtime folder is made owner-only, the permissions the XDG base directory spec requires
    // of XDG_RUNTIME_DIR.
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    // Points at a socket path in the temporary home where nothing was created, so the program
    // finds no session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-session-bus")));
    // Turns on default debug output while keeping Qt's own categories quiet, so log lines such as
    // the QR login message reach m_log.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true;qt.*.debug=false"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("LUMTRA_TEST_SERVER_URL"), serverUrl);
    return env;
}

// False when the tool takes more than 10 s or exits non-zero; output, when given, gets its trimmed
// stdout.
bool xdotool(const QStringList &arguments, QString *output)
{
    QProcess tool;
    tool.start(QStringLiteral(LUMTRA_XDOTOOL), arguments);
    if (!tool.waitForFinished(10000))
        return false;
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return tool.exitCode() == 0;
}

// The pointer first moves to a fixed point, so the move to the target is always a real motion,
// even when the pointer already rests there.
void click(int x, int y)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("640"),
             QStringLiteral("300")});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")});
}

// The item counts as at rest once find gives the same point for 300 ms with no splash present. A
// missing item, a new position or the splash restart the timer, so the click lands where the item
// is settled.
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
             qPrintable(objectName + QStringLiteral(" never came to rest; ") +
                        run.describe({objectName, QStringLiteral("splash")})));
    // Reached only after atRest succeeded, so last holds a point.
    click(last->x(), last->y());
}

// Takes a screen shot only when LUMTRA_E2E_SHOTS names a folder; grabWindow(0) grabs the whole
// screen.
void keepShot(const QString &name)
{
    const QString folder = qEnvironmentVariable("LUMTRA_E2E_SHOTS");
    if (!folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(
            QDir(folder).filePath(name + QStringLiteral(".png")));
}

void closeWindow(ProgramRun &run)
{
    // Closing goes through the close button like a user would, and then the process must end
    // within longWait.
    clickItem(run, QStringLiteral("closeButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), longWait);
}
