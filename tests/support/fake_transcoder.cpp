/*
 * Finds the input after "-i" and the output as the last argument, logs every call, and writes
 * either a prefixed copy of the input or a partial output.
 */
#include "fake_transcoder.h"

#include <QFile>

namespace {

QString withoutProtocol(QString path)
{
    // Strips only a leading "file:", so "file:/tmp/a.ogg" becomes "/tmp/a.ogg".
    if (path.startsWith(QLatin1StringView("file:")))
        path.remove(0, 5);
    return path;
}

} // namespace

QString FakeTranscoder::inputOf(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("-i"));
    // An "-i" that is the last argument, or no "-i" at all, yields an empty path.
    return at >= 0 && at + 1 < arguments.size() ? withoutProtocol(arguments.at(at + 1)) : QString();
}

QString FakeTranscoder::outputOf(const QStringList &arguments)
{
    return arguments.isEmpty() ? QString() : withoutProtocol(arguments.last());
}

QCoro::Task<bool> FakeTranscoder::transcode(QStringList arguments)
{
    calls.append(arguments);
    QFile input(inputOf(arguments));
    QFile output(outputOf(arguments));
    // The output is opened before anything else, so on a later failure it exists: with "partial"
    // when told to fail, or empty when the input cannot be read.
    if (!output.open(QIODevice::WriteOnly))
        co_return false;
    if (!succeed) {
        output.write("partial");
        co_return false;
    }
    if (!input.open(QIODevice::ReadOnly))
        co_return false;
    output.write("transcoded:" + input.readAll());
    co_return true;
}
