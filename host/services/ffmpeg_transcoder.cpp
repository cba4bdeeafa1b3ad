/*
 * Runs ffmpeg jobs one after another through a ticket queue: transcode takes the next number from
 * m_issued and waits on turnEnded until m_serving reaches it. run first asks inputDuration, which
 * runs the ffprobe beside ffmpeg, so that timeLimit can size the limit, then starts ffmpeg with
 * the quiet arguments and no stdin or stdout. Both processes go through endsWithin, which kills
 * them past their limit. Both are children of the service and are deleted later by scope guards
 * when their coroutine ends.
 */
#include "services/ffmpeg_transcoder.h"

#include "utils/signal_awaiter.h"

#include <QCoroTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// ffmpeg must never wait for a keypress on our stdin, and only its errors are worth keeping.
const QStringList quietArguments = {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                                    QStringLiteral("-loglevel"), QStringLiteral("error")};

// ffprobe of the same installation, when there is one.
QString probeBeside(const QString &program)
{
    if (program.isEmpty())
        return {};
    // An ffprobe missing or not executable leaves m_probe empty, which turns the duration lookup
    // off.
    const QFileInfo probe(QFileInfo(program).dir(), QStringLiteral("ffprobe"));
    return probe.isExecutable() ? probe.filePath() : QString();
}

// Starts `process` and waits until it has ended, killing it once `limit` has passed. False when
// it had to be killed or went away with its owner; a process that could not start has ended.
// The wait is on a timer that the process's public signals cut short: its stateChanged signal is
// private, and awaiting that binds a reference to the null it is emitted with.
QCoro::Task<bool> endsWithin(QPointer<QProcess> process, std::chrono::milliseconds limit)
{
    QTimer wake;
    wake.setSingleShot(true);
    // Restarting the timer with zero ends the await at the next turn of the event loop instead of
    // at the limit.
    QObject::connect(process.data(), &QProcess::finished, &wake, [&wake] { wake.start(0); });
    QObject::connect(process.data(), &QProcess::errorOccurred, &wake, [&wake](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            wake.start(0);
    });
    // The limit is armed before start: a FailedToStart raised inside start() then restarts the
    // timer with zero instead of being overridden by the limit.
    wake.start(limit);
    process->start();
    co_await wake;
    // The process is a child of its owner, so a null pointer means the owner went away during the
    // wait.
    if (!process)
        co_return false;
    // Not running after the wake means the process ended, or never started, within the limit.
    if (process->state() == QProcess::NotRunning)
        co_return true;
    // After the kill it waits up to five seconds for finished before the process is deleted; the
    // answer is false either way.
    process->kill();
    wake.start(std::chrono::seconds(5));
    co_await wake;
    co_return false;
}

} // namespace

FfmpegTranscoder::FfmpegTranscoder(QString program, QObject *parent)
    : FfmpegTranscoder(std::move(program), Limits{}, parent)
{}

FfmpegTranscoder::FfmpegTranscoder(QString program, Limits limits, QObject *parent)
    : Transcoder(parent), m_program(std::move(program)), m_probe(probeBeside(m_program)), m_limits(limits)
{}

QString FfmpegTranscoder::findProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QCoro::Task<bool> FfmpegTranscoder::transcode(QStringList arguments)
{
    QPointer<FfmpegTranscoder> self(this);
    // Tickets keep call order: three calls get 0, 1 and 2; the second waits until the first's run
    // raises m_serving to 1 and emits turnEnded. Each waiter wakes on every turnEnded and checks
    // again.
    const quint64 ticket = m_issued++;
    while (ticket != m_serving) {
        co_await awaitSignal(this, &FfmpegTranscoder::turnEnded);
        if (!self)
            co_return false;
    }
    const bool succeeded = co_await run(std::move(arguments));
    if (!self)
        co_return false;
    ++m_serving;
    emit turnEnded();
    co_return succeeded;
}

std::chrono::milliseconds
FfmpegTranscoder::timeLimit(std::optional<std::chrono::milliseconds> inputDuration) const
{
    // With the default limits, a 2-minute input gives min(10 min, 6 min) = 6 min, a 10-second
    // input gives 30 s raised to 60 s, and an unknown duration gives 10 min.
    std::chrono::milliseconds limit = m_limits.longest;
    if (inputDuration)
        limit = std::min(limit, *inputDuration * m_limits.perInputTime);
    return std::max(limit, m_limits.shortest);
}

QCoro::Task<std::optional<std::chrono::milliseconds>> FfmpegTranscoder::inputDuration(QStringList arguments)
{
    // indexOf gives -1 without "-i", so input is 0 and refused; "-i" as the last argument gives
    // input equal to size, also refused.
    const qsizetype input = arguments.indexOf(QStringLiteral("-i")) + 1;
    if (m_probe.isEmpty() || input <= 0 || input >= arguments.size())
        co_return std::nullopt;
    QPointer<QProcess> probe = new QProcess(this);
    const auto cleanup = qScopeGuard([probe] {
        if (probe)
            probe->deleteLater();
    });
    probe->setProgram(m_probe);
    probe->setArguments({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                         QStringLiteral("format=duration"), QStringLiteral("-of"),
                         QStringLiteral("default=noprint_wrappers=1:nokey=1"), arguments.at(input)});
    probe->setStandardInputFile(QProcess::nullDevice());
    const bool ended = co_await endsWithin(probe, m_limits.probe);
    if (!ended || probe->exitStatus() != QProcess::NormalExit || probe->exitCode() != 0)
        co_return std::nullopt;
    bool isNumber = false;
    const double seconds = QString::fromLatin1(probe->readAllStandardOutput()).trimmed().toDouble(&isNumber);
    // Rejects text that is not a number, infinities, NaN, zero, negatives and more than 1e7
    // seconds, which keeps the milliseconds and their multiple in timeLimit well within range.
    if (!isNumber || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e7)
        co_return std::nullopt;
    // Fractions of a millisecond are cut off: 12.3456 s becomes 12345 ms.
    co_return std::chrono::milliseconds(qint64(seconds * 1000));
}

QCoro::Task<bool> FfmpegTranscoder::run(QStringList arguments)
{
    if (m_program.isEmpty()) {
        qDebug() << "[Transcoder] no ffmpeg program found";
        co_return false;
    }
    QPointer<FfmpegTranscoder> self(this);
    const std::optional<std::chrono::milliseconds> duration = co_await inputDuration(arguments);
    if (!self)
        co_return false;
    const std::chrono::milliseconds limit = timeLimit(duration);

    // A child of this service: ending the service kills a run that is still going.
    QPointer<QProcess> process = new QProcess(this);
    const auto cleanup = qScopeGuard([process] {
        if (process)
            process->deleteLater();
    });
    process->setProgram(m_program);
    process->setArguments(quietArguments + arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // Only stdout is discarded; stderr is kept for the failure message below.
    process->setStandardOutputFile(QProcess::nullDevice());

    const bool ended = co_await endsWithin(process, limit);
    if (!process)
        co_return false;
    if (!ended) {
        qDebug().noquote() << "[Transcoder] ffmpeg ran past its limit of" << limit.count()
                           << "ms and was stopped";
        co_return false;
    }
    // endsWithin reports a process that never started as ended, so that case is told apart here.
    if (process->error() == QProcess::FailedToStart) {
        qDebug().noquote() << "[Transcoder] could not start" << m_program << ":" << process->errorString();
        co_return false;
    }
    const bool succeeded = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!succeeded) {
        // Only the last 2000 bytes of stderr are logged.
        const QByteArray errors = process->readAllStandardError().right(2000).trimmed();
        qDebug().noquote() << "[Transcoder] ffmpeg failed with exit code" << process->exitCode() << ":"
                           << QString::fromLocal8Bit(errors);
    }
    co_return succeeded;
}
