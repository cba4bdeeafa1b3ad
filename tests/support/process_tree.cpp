/*
 * Lists a process's descendants by scanning /proc. Each numeric entry's stat gives its parent, and
 * the tree is walked breadth-first from the root. Each process found is described from its command
 * line, smaps_rollup and stat. A zygote's zygote children are relabelled renderers as they are
 * found.
 */
#include "process_tree.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <unistd.h>

namespace {

QByteArray readProcFile(int pid, const char *name)
{
    // Any failure to open, such as a process that has already ended, yields an empty array, which
    // every caller below reads as no data.
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The fields of /proc/<pid>/stat after the command's closing parenthesis.
QList<QByteArray> statFields(int pid)
{
    const QByteArray stat = readProcFile(pid, "stat");
    // The last ')' is used because the command name itself may contain parentheses; "12 (a b) S 1
    // ..." gives ["S", "1", ...], so index 1 is the parent.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 2).split(' ');
}

qint64 rollupKiB(const QByteArray &rollup, const QByteArray &key)
{
    for (const QByteArray &line : rollup.split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

ChildProcess describe(int pid, int parent)
{
    ChildProcess process;
    process.pid = pid;
    process.parent = parent;
    for (const QByteArray &argument : readProcFile(pid, "cmdline").split('\0')) {
        // Seven is the length of "--type="; if several appear, the last one wins.
        if (argument.startsWith("--type="))
            process.type = QString::fromLatin1(argument.mid(7));
    }
    const QByteArray rollup = readProcFile(pid, "smaps_rollup");
    process.rssKiB = rollupKiB(rollup, "Rss:");
    process.pssKiB = rollupKiB(rollup, "Pss:");
    process.pssFileKiB = rollupKiB(rollup, "Pss_File:");
    const QList<QByteArray> fields = statFields(pid);
    // utime and stime are fields 14 and 15 of stat; the list starts at field 3.
    if (fields.size() > 12)
        process.cpuTicks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return process;
}

} // namespace

QList<ChildProcess> processTree(int root, bool withRoot)
{
    if (root == 0)
        root = int(getpid());
    QHash<int, QList<int>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        // Entries whose stat vanished or holds too few fields are left out of the map.
        if (fields.size() > 1)
            children[fields.at(1).toInt()].append(pid);
    }
    QList<ChildProcess> found;
    QList<int> open{root};
    QHash<int, QString> types;
    // The root is described with parent 0 and comes first in the list.
    if (withRoot)
        found.append(describe(root, 0));
    while (!open.isEmpty()) {
        const int parent = open.takeFirst();
        for (const int child : children.value(parent)) {
            ChildProcess process = describe(child, parent);
            const QString zygote = QStringLiteral("zygote");
            // The parent's stored type is already relabelled, so a zygote under a renderer stays a
            // zygote.
            if (process.type == zygote && types.value(parent) == zygote)
                process.type = QStringLiteral("renderer");
            types.insert(child, process.type);
            found.append(process);
            open.append(child);
        }
    }
    return found;
}

int countOfType(const QList<ChildProcess> &processes, const QString &type)
{
    return int(std::count_if(processes.begin(), processes.end(),
                             [&](const ChildProcess &process) { return process.type == type; }));
}
