#pragma once

#include "platform/audio_recorder.h"

#include <QPointer>
#include <QThread>

class PcmCapture;
class Transcoder;

// Records the default microphone with Qt Multimedia's audio input (Qt 6.4's media recorder reports
// no levels): raw samples go to a file beside the target on the capture's own thread, and stop
// encodes them with FFmpeg into the target. The level is the peak of each interval.
class MediaAudioRecording : public AudioRecording
{
    Q_OBJECT
public:
    explicit MediaAudioRecording(QPointer<Transcoder> transcoder, QObject *parent = nullptr);
    ~MediaAudioRecording() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<bool> start(RecordingOptions options, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;

signals:
    // The capture's answers, passed over to this thread.
    void captureOpened(bool ok);
    void captureClosed();

private:
    // Closes the capture and its thread; false when there was none.
    QCoro::Task<bool> closeCapture();
    void endThread();

    QPointer<Transcoder> m_transcoder;
    QThread m_thread;
    PcmCapture *m_capture = nullptr;
    RecordingOptions m_options;
    QString m_path;
    QString m_pcmPath;
};
