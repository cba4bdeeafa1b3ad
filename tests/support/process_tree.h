#pragma once

#include <QList>
#include <QString>

// The processes below this one (the web engine's helpers among them), read from /proc.
struct ChildProcess
{
    int pid = 0;
    int parent = 0;
    // The web engine helper's "--type=" (zygote, utility, ...), else empty. Renderers are forked
    // by a zygote and keep its command line: a zygote's child is a "renderer".
    QString type;
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
    // The part of the PSS in mapped files, the libraries' code above all: its share moves with
    // whatever else on the machine maps the same files.
    qint64 pssFileKiB = 0;
    // User and system CPU time in clock ticks.
    qint64 cpuTicks = 0;
};

// Every descendant of `root` (this process by default); with `withRoot` the root too.
QList<ChildProcess> processTree(int root = 0, bool withRoot = false);
// How many of them are web engine helpers of that type.
int countOfType(const QList<ChildProcess> &processes, const QString &type);
