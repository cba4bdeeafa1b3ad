#pragma once

#include "platform/transcoder.h"

#include <QString>

// Runs the `ffmpeg` program as a child process with an argument list (never through a shell),
// one run at a time in call order. A run still going when the service ends is killed.
class FfmpegTranscoder : public Transcoder
{
    Q_OBJECT
public:
    // `program` is the path of the ffmpeg executable; empty when none was found.
    explicit FfmpegTranscoder(QString program, QObject *parent = nullptr);

    // The ffmpeg found in PATH, or an empty text.
    static QString findProgram();

    QCoro::Task<bool> transcode(QStringList arguments) override;

signals:
    // A run ended and the next one in line may start.
    void turnEnded();

private:
    QCoro::Task<bool> run(QStringList arguments);

    QString m_program;
    quint64 m_issued = 0;
    quint64 m_serving = 0;
};
