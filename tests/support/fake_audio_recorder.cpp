/*
 * Provides a fake recorder. A started recording writes a small file at its path, stop hands that
 * path over, and cancel, a failed stop or destruction deletes the file. Each destroyed recording
 * adds one to a counter owned by the recorder that made it.
 */
#include "fake_audio_recorder.h"

#include <QFile>

#include <utility>

FakeAudioRecording::FakeAudioRecording(Script script, int *disposals, QObject *parent)
    : AudioRecording(parent), m_script(script), m_disposals(disposals)
{}

FakeAudioRecording::~FakeAudioRecording()
{
    // A file already handed over by stop is not deleted here, because stop emptied m_path;
    // m_disposals must outlive the recording.
    discard();
    ++*m_disposals;
}

QCoro::Task<bool> FakeAudioRecording::hasPermission()
{
    co_return bool(m_script.permitted);
}

QCoro::Task<bool> FakeAudioRecording::start(RecordingOptions recordingOptions, QString path)
{
    options = recordingOptions;
    // The options are kept even when start is scripted to fail.
    if (!m_script.starts)
        co_return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        co_return false;
    file.write("recorded voice");
    m_path = path;
    startedPath = path;
    m_running = true;
    co_return true;
}

QCoro::Task<std::optional<QString>> FakeAudioRecording::stop()
{
    ++stops;
    const bool wasRunning = m_running;
    m_running = false;
    // For example, a second stop after a successful one finds m_running false and returns nullopt;
    // m_path is already empty, so no file is removed.
    if (!wasRunning || m_script.stopFails) {
        discard();
        co_return std::nullopt;
    }
    // Emptying m_path means neither a later discard nor the destructor deletes the handed-over
    // file.
    co_return std::exchange(m_path, QString());
}

QCoro::Task<> FakeAudioRecording::cancel()
{
    ++cancels;
    m_running = false;
    discard();
    co_return;
}

void FakeAudioRecording::report(const QList<double> &dbfsLevels)
{
    for (const double level : dbfsLevels)
        emit levelMeasured(level);
}

void FakeAudioRecording::discard()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_running = false;
    m_path.clear();
}

std::unique_ptr<AudioRecording> FakeAudioRecorder::createRecording()
{
    // The recording keeps a pointer to this recorder's disposals, so the recorder must outlive
    // every recording it makes.
    auto recording = std::make_unique<FakeAudioRecording>(script, &disposals);
    made.append(recording.get());
    return recording;
}
