#pragma once

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

class QTemporaryDir;

// One run of the program, its log collected as it is written, with the view probe loaded into it
// (answering on the local socket `probeSocket`), started with `arguments`.
class ProgramRun
{
public:
    ProgramRun(QProcessEnvironment environment, const QString &probeSocket,
               const QStringList &arguments = {});
    ~ProgramRun();

    bool started() { return m_process.waitForStarted(10000); }
    bool logged(const QString &text) const { return m_log.contains(text); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    qint64 pid() const { return m_process.processId(); }
    // The program's memory map: the files it has loaded.
    QByteArray memoryMap() const;
    const QString &log() const { return m_log; }
    // The screen position of the middle of the view's item `objectName` while it is shown.
    std::optional<QPoint> find(const QString &objectName) const;
    // The same for the first item that shows exactly `text`.
    std::optional<QPoint> findText(const QString &text) const;
    // How many frames the program's windows have drawn since the first time this was asked.
    std::optional<qint64> framesDrawn() const;
    // Where the probe finds each of `objectNames` right now and whether the program still runs:
    // the message of a wait that ran out.
    QString describe(const QStringList &objectNames) const;

private:
    std::optional<QByteArray> askProbe(const QByteArray &request) const;
    static std::optional<QPoint> pointAnswer(const std::optional<QByteArray> &answer);

    QString m_probeSocket;
    QProcess m_process;
    QString m_log;
};

// The environment of a run in a home of its own (with a private runtime folder, made here), an X
// display and a session bus that does not exist, so no keyring answers and the token goes to the
// owner-only file there; every server address of the program points at the double at `serverUrl`.
QProcessEnvironment isolatedEnvironment(const QTemporaryDir &home, const QString &serverUrl);

bool xdotool(const QStringList &arguments, QString *output = nullptr);
// Comes from elsewhere each time: a pointer resting on a button brings its tooltip, which takes
// the next click.
void click(int x, int y);
// Clicks the view's item `objectName` once it is shown, no splash lies over it and it has stayed
// in place for a while (a page may still be sliding in); fails the test when it never does.
void clickItem(const ProgramRun &run, const QString &objectName);
// Saves a picture of the display when LUMTRA_E2E_SHOTS names a folder.
void keepShot(const QString &name);
// Through the title bar's close button; fails the test when the program keeps running.
void closeWindow(ProgramRun &run);
