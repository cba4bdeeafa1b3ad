#include "services/ffmpeg_transcoder.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

namespace {

// ffmpeg must never wait for a keypress on our stdin, and only its errors are worth keeping.
const QStringList quietArguments = {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                                    QStringLiteral("-loglevel"), QStringLiteral("error")};

} // namespace

FfmpegTranscoder::FfmpegTranscoder(QString program, QObject *parent)
    : Transcoder(parent), m_program(std::move(program))
{}

QString FfmpegTranscoder::findProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QCoro::Task<bool> FfmpegTranscoder::transcode(QStringList arguments)
{
    QPointer<FfmpegTranscoder> self(this);
    const quint64 ticket = m_issued++;
    while (ticket != m_serving) {
        co_await qCoro(this, &FfmpegTranscoder::turnEnded);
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

QCoro::Task<bool> FfmpegTranscoder::run(QStringList arguments)
{
    if (m_program.isEmpty()) {
        qDebug() << "[Transcoder] no ffmpeg program found";
        co_return false;
    }
    // A child of this service: ending the service kills a run that is still going.
    QPointer<QProcess> process = new QProcess(this);
    const auto cleanup = qScopeGuard([process] {
        if (process)
            process->deleteLater();
    });
    process->setProgram(m_program);
    process->setArguments(quietArguments + arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());

    // The end of a run and a failed start both leave the process not running.
    process->start();
    while (process->state() != QProcess::NotRunning) {
        co_await qCoro(process.data(), &QProcess::stateChanged);
        if (!process)
            co_return false;
    }
    if (process->error() == QProcess::FailedToStart) {
        qDebug().noquote() << "[Transcoder] could not start" << m_program << ":" << process->errorString();
        co_return false;
    }
    const bool succeeded = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!succeeded) {
        const QByteArray errors = process->readAllStandardError().right(2000).trimmed();
        qDebug().noquote() << "[Transcoder] ffmpeg failed with exit code" << process->exitCode() << ":"
                           << QString::fromLocal8Bit(errors);
    }
    co_return succeeded;
}
