#pragma once

#include "platform/audio_streams.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <coroutine>
#include <memory>

// A stream player that plays nothing. It writes its calls into `log` ("source <url>", "play",
// "pause", "stop", "clear") and moves through the states a real player would: an open answers
// at once, ready or failed with `openError`, or waits for `releaseOpens` while `holdOpens` is set.
// A newer source, a stop or a clear ends a waiting open with a reason.
class FakeAudioStreamPlayer : public AudioStreamPlayer
{
    Q_OBJECT
public:
    explicit FakeAudioStreamPlayer(QString agent, QObject *parent = nullptr);

    QCoro::Task<QString> setSource(QUrl url) override;
    void play() override;
    void pause() override;
    void stop() override;
    void clearSource() override;

    bool playing() const override { return m_playing; }
    ProcessingState processingState() const override { return m_processing; }

    // Answers the waiting open with `openError`.
    void releaseOpens();
    // What the real player reports by itself: buffering, the end of the stream, a failure.
    void setStates(ProcessingState processing, bool playing);

    const QString userAgent;
    QStringList log;
    QList<QUrl> sources;
    QString openError;
    bool holdOpens = false;

private:
    struct Open
    {
        QString error;
        bool done = false;
        std::coroutine_handle<> waiting;
    };
    struct Awaiter
    {
        std::shared_ptr<Open> open;

        bool await_ready() const { return open->done; }
        void await_suspend(std::coroutine_handle<> handle) { open->waiting = handle; }
        QString await_resume() const { return open->error; }
    };

    void finishOpen(const QString &error);

    std::shared_ptr<Open> m_open;
    bool m_hasSource = false;
    bool m_playing = false;
    ProcessingState m_processing = ProcessingState::Idle;
};

// Makes fake players and keeps the last one for the test to look at.
class FakeAudioStreams : public AudioStreams
{
    Q_OBJECT
public:
    using AudioStreams::AudioStreams;

    std::unique_ptr<AudioStreamPlayer> createPlayer(QString userAgent) override;

    QPointer<FakeAudioStreamPlayer> lastPlayer;
};
