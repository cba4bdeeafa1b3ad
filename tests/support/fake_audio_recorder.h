#pragma once

#include "platform/audio_recorder.h"

#include <QList>
#include <QPointer>

// A recorder whose levels the test reports. A started recording writes a small file at its path;
// stop hands it over, cancel and the destruction of a recording not stopped delete it.
class FakeAudioRecording : public AudioRecording
{
    Q_OBJECT
public:
    struct Script
    {
        bool permitted = true;
        bool starts = true;
        // Stop gives no file.
        bool stopFails = false;
    };

    FakeAudioRecording(Script script, int *disposals, QObject *parent = nullptr);
    ~FakeAudioRecording() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<bool> start(RecordingOptions options, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;

    // Reports each level in dBFS as the platform would, one after the other.
    void report(const QList<double> &dbfsLevels);

    bool running() const { return m_running; }
    // Where the last start recorded to.
    QString startedPath;
    std::optional<RecordingOptions> options;
    int stops = 0;
    int cancels = 0;

private:
    void discard();

    Script m_script;
    int *m_disposals;
    bool m_running = false;
    QString m_path;
};

class FakeAudioRecorder : public AudioRecorder
{
    Q_OBJECT
public:
    using AudioRecorder::AudioRecorder;

    std::unique_ptr<AudioRecording> createRecording() override;

    // Applied to every recording made.
    FakeAudioRecording::Script script;
    // Recordings destroyed so far.
    int disposals = 0;
    QList<QPointer<FakeAudioRecording>> made;
};
