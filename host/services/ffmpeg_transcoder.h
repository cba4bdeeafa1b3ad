#pragma once

#include "platform/transcoder.h"

#include <QString>

#include <chrono>
#include <optional>

class QProcess;

// Runs the `ffmpeg` program as a child process with an argument list (never through a shell),
// one run at a time in call order. A run still going when the service ends is killed, and so is
// one that runs past its time limit: a hung run must not hold back the uploads behind it.
class FfmpegTranscoder : public Transcoder
{
    Q_OBJECT
public:
    struct Limits
    {
        // A run ends after the smaller of `longest` and `perInputTime` times the input's duration
        // (when `ffprobe` beside `ffmpeg` can tell it), but never before `shortest`.
        std::chrono::milliseconds longest = std::chrono::minutes(10);
        int perInputTime = 3;
        std::chrono::milliseconds shortest = std::chrono::seconds(60);
        // How long asking `ffprobe` for the duration may take.
        std::chrono::milliseconds probe = std::chrono::seconds(10);
    };

    // `program` is the path of the ffmpeg executable; empty when none was found.
    explicit FfmpegTranscoder(QString program, QObject *parent = nullptr);
    FfmpegTranscoder(QString program, Limits limits, QObject *parent = nullptr);

    // The ffmpeg found in PATH, or an empty text.
    static QString findProgram();

    QCoro::Task<bool> transcode(QStringList arguments) override;

signals:
    // A run ended and the next one in line may start.
    void turnEnded();

private:
    QCoro::Task<bool> run(QStringList arguments);
    // The duration of the file after "-i", when ffprobe tells it in time.
    QCoro::Task<std::optional<std::chrono::milliseconds>> inputDuration(QStringList arguments);
    std::chrono::milliseconds timeLimit(std::optional<std::chrono::milliseconds> inputDuration) const;

    QString m_program;
    QString m_probe;
    Limits m_limits;
    quint64 m_issued = 0;
    quint64 m_serving = 0;
};
