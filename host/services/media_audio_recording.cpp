/*
 * Records raw samples to a side file through a PcmCapture that runs on its own thread, then
 * encodes that file into the target when stopped. start creates the capture, moves it onto
 * m_thread, routes its opened, closed and level signals back to this object, and waits for
 * captureOpened. closeCapture asks the capture to close, waits for captureClosed and ends the
 * thread. stop and cancel both go through closeCapture, and leftover files are deleted on a worker
 * thread.
 */
#include "services/media_audio_recording.h"

#include "platform/transcoder.h"
#include "services/pcm_capture.h"
#include "services/voice_encoding.h"
#include "utils/signal_awaiter.h"

#include <QAudioDevice>
#include <QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QMediaDevices>
#include <QtConcurrent>

namespace {

// Deletes files away from the UI thread.
QFuture<void> removeFiles(QStringList paths)
{
    // The list is captured by value, so the paths outlive the calling coroutine's frame.
    return QtConcurrent::run([paths] {
        for (const QString &path : paths)
            QFile::remove(path);
    });
}

} // namespace

MediaAudioRecording::MediaAudioRecording(QPointer<Transcoder> transcoder, QObject *parent)
    : AudioRecording(parent), m_transcoder(std::move(transcoder))
{
    m_thread.setObjectName(QStringLiteral("AudioRecording"));
}

// Ending the thread here deletes any capture still running, through the finished connection made
// in start.
MediaAudioRecording::~MediaAudioRecording()
{
    endThread();
}

void MediaAudioRecording::endThread()
{
    // The capture is deleted on its thread as that ends, and deletes samples it did not finish.
    m_capture = nullptr;
    // wait blocks this thread until the capture's thread has stopped, so m_thread can be started
    // again by the next start.
    m_thread.quit();
    m_thread.wait();
}

QCoro::Task<bool> MediaAudioRecording::hasPermission()
{
    // Only checks that a default input device exists; nothing is requested from the user.
    co_return !QMediaDevices::defaultAudioInput().isNull();
}

QCoro::Task<bool> MediaAudioRecording::start(RecordingOptions options, QString path)
{
    // A start while a capture exists, or with an empty target, fails at once and changes no
    // member.
    if (m_capture || path.isEmpty())
        co_return false;
    QPointer<MediaAudioRecording> self(this);
    m_options = options;
    m_path = path;
    // Raw samples go beside the target: /x/voice.ogg writes /x/voice.ogg.pcm.
    m_pcmPath = path + QStringLiteral(".pcm");
    // Frames per level interval are the rate times the interval in ms over 1000: 48000 Hz with 100
    // ms gives 4800. The 64-bit product keeps the multiplication from overflowing int before the
    // division.
    const int framesPerLevel = int(qint64(options.sampleRate) * options.levelInterval.count() / 1000);
    m_capture = new PcmCapture(voiceCaptureFormat(options), m_pcmPath, framesPerLevel);
    m_capture->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_capture, &QObject::deleteLater);
    connect(m_capture, &PcmCapture::opened, this, &MediaAudioRecording::captureOpened);
    connect(m_capture, &PcmCapture::closed, this, &MediaAudioRecording::captureClosed);
    connect(m_capture, &PcmCapture::levelMeasured, this, &AudioRecording::levelMeasured);
    m_thread.start();
    // The queued call runs open on the capture's thread and returns at once; the answer comes back
    // through captureOpened.
    QMetaObject::invokeMethod(m_capture, &PcmCapture::open, Qt::QueuedConnection);
    const bool opened = co_await awaitSignal(this, &MediaAudioRecording::captureOpened);
    if (!self)
        co_return false;
    // A failed open leaves the thread running, so it is ended here and m_capture cleared, letting
    // a later start try again.
    if (!opened)
        endThread();
    co_return opened;
}

QCoro::Task<bool> MediaAudioRecording::closeCapture()
{
    if (!m_capture)
        co_return false;
    QPointer<MediaAudioRecording> self(this);
    QMetaObject::invokeMethod(m_capture, &PcmCapture::close, Qt::QueuedConnection);
    co_await awaitSignal(this, &MediaAudioRecording::captureClosed);
    if (!self)
        co_return false;
    endThread();
    co_return true;
}

QCoro::Task<std::optional<QString>> MediaAudioRecording::stop()
{
    QPointer<MediaAudioRecording> self(this);
    // Paths are copied before any wait, since a new start after the capture closes can replace the
    // members.
    const QString path = m_path;
    const QString pcmPath = m_pcmPath;
    // Not closed means no capture was recording, so there is nothing to encode.
    const bool closed = co_await closeCapture();
    if (!self || !closed)
        co_return std::nullopt;
    bool encoded = false;
    if (QPointer<Transcoder> transcoder = m_transcoder) {
        QStringList arguments = voiceEncodingArguments(pcmPath, path, m_options);
        encoded = co_await transcoder->transcode(std::move(arguments));
    } else {
        qDebug() << "[AudioRecording] no transcoder to encode the recording";
    }
    // The raw file is always deleted; the target is deleted too when encoding failed or this
    // object went away, so no partial output remains.
    QStringList leftovers{pcmPath};
    if (!self || !encoded)
        leftovers.append(path);
    co_await removeFiles(leftovers);
    if (!self || !encoded)
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<> MediaAudioRecording::cancel()
{
    // Cancel never encodes, and deletes the raw file only when a capture was actually closed.
    const QStringList recorded{m_pcmPath};
    const bool closed = co_await closeCapture();
    if (closed)
        co_await removeFiles(recorded);
}
