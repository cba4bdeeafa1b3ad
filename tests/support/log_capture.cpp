/*
 * Installs a handler that stores every Qt log message in one file-wide list and passes it on to
 * the handler before it; destruction puts that handler back.
 */
#include "log_capture.h"

#include <QtGlobal>

namespace {

QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_lines.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    g_lines.clear();
    // Only one capture should exist at a time: the list and the previous handler are shared by
    // every instance.
    g_previous = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

QStringList LogCapture::lines() const
{
    return g_lines;
}

QStringList LogCapture::linesWithTag(const QString &tag) const
{
    QStringList tagged;
    for (const QString &line : g_lines) {
        if (line.startsWith(tag))
            tagged.append(line);
    }
    return tagged;
}

void LogCapture::clear()
{
    g_lines.clear();
}
