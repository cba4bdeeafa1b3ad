#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QTemporaryDir;

// One run of the program, its log collected as it is written.
class ProgramRun
{
public:
    explicit ProgramRun(const QProcessEnvironment &environment);
    ~ProgramRun();

    bool started() { return m_process.waitForStarted(10000); }
    bool logged(const QString &text) const { return m_log.contains(text); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // The program's memory map: the files it has loaded.
    QByteArray memoryMap() const;
    const QString &log() const { return m_log; }

private:
    QProcess m_process;
    QString m_log;
};

// The environment of a run in a home of its own (with a private runtime folder, made here), an X
// display and a session bus that does not exist, so no keyring answers and the token goes to the
// owner-only file there.
QProcessEnvironment isolatedEnvironment(const QTemporaryDir &home);

bool xdotool(const QStringList &arguments, QString *output = nullptr);
// Comes from elsewhere each time: a pointer resting on a button brings its tooltip, which takes
// the next click.
void click(int x, int y);
// Through the title bar's close button; fails the test when the program keeps running.
void closeWindow(ProgramRun &run);
