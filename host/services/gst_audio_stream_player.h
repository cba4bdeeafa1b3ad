#pragma once

#include "platform/audio_stream_player.h"
#include "services/stream_player_entry.h"

#include <QThreadPool>

#include <coroutine>
#include <memory>
#include <optional>

using GstElement = struct _GstElement;
using GstMessage = struct _GstMessage;
using GstBus = struct _GstBus;

// Plays a stream through a GStreamer playbin into the sink it was given. Every state change of
// the pipeline runs on a worker thread of its own, in order, so the UI thread never waits on
// GStreamer; the pipeline's messages come back to the UI thread queued. Each source, stop or
// clear starts a new run, and messages of an older run are dropped.
//
// The network source sends the User-Agent and gives up after the silence limit without data,
// which ends playback with an error. While the buffer is below 100 % a playing pipeline waits
// paused. GStreamer must have been initialised (`lumtraInitStreamPlayer`).
class GstAudioStreamPlayer : public AudioStreamPlayer
{
    Q_OBJECT
public:
    explicit GstAudioStreamPlayer(const StreamPlayerOptions &options, QObject *parent = nullptr);
    ~GstAudioStreamPlayer() override;

    QCoro::Task<QString> setSource(QUrl url) override;
    void play() override;
    void pause() override;
    void stop() override;
    void clearSource() override;

    bool playing() const override { return m_playing; }
    ProcessingState processingState() const override { return m_processingState; }

private:
    // One `setSource` waiting for its outcome.
    struct Open
    {
        QString error;
        bool done = false;
        std::coroutine_handle<> waiting;
    };
    struct OpenAwaiter
    {
        std::shared_ptr<Open> open;

        bool await_ready() const { return open->done; }
        void await_suspend(std::coroutine_handle<> handle) { open->waiting = handle; }
        QString await_resume() const { return open->error; }
    };
    // What the network source needs, read on GStreamer's threads.
    struct SourceSettings
    {
        QByteArray userAgent;
        unsigned silenceSeconds;
    };

    static int busMessage(GstBus *bus, GstMessage *message, void *player);
    static void setUpSource(GstElement *playbin, GstElement *source, void *settings);

    void handleMessage(GstMessage *message);
    // Starts a new run on the worker: the pipeline goes to `reset`, gets `uri` when given, and
    // then to `target` when given.
    void startRun(int reset, std::optional<QByteArray> uri, std::optional<int> target);
    void requestState(int state);
    // Ends the current run with `reason`: an open waiting on it fails, the player is idle.
    void fail(const QString &reason);
    void finishOpen(const QString &error);
    void setStates(ProcessingState processing, bool playing);

    SourceSettings m_sourceSettings;
    GstElement *m_pipeline = nullptr;
    QString m_brokenReason;
    QThreadPool m_worker;
    quint64 m_requestedRun = 0;
    // Written by the worker's marks, which follow the pipeline's reset.
    quint64 m_activeRun = 0;
    std::shared_ptr<Open> m_open;
    bool m_hasSource = false;
    bool m_prerolled = false;
    int m_bufferPercent = 100;
    bool m_playing = false;
    ProcessingState m_processingState = ProcessingState::Idle;
};
