/*
 * Provides a fake stream player whose setSource coroutine waits on a shared Open record. At most
 * one open is pending at a time, in m_open. setSource, stop, clearSource or releaseOpens end it
 * with a reason string, which becomes the coroutine's result; an empty string means success. A
 * waiting coroutine is resumed later from the event loop. setStates emits stateChanged only when
 * the processing state or the playing flag actually changes.
 */
#include "fake_audio_streams.h"

#include <QCoreApplication>

FakeAudioStreamPlayer::FakeAudioStreamPlayer(QString agent, QObject *parent)
    : AudioStreamPlayer(parent), userAgent(std::move(agent))
{}

QCoro::Task<QString> FakeAudioStreamPlayer::setSource(QUrl url)
{
    // A pending open from an earlier setSource ends first, so its caller gets "replaced".
    finishOpen(QStringLiteral("replaced"));
    log << QStringLiteral("source ") + url.toString();
    sources << url;
    m_hasSource = true;
    // Shared ownership keeps the record alive for the awaiter even after m_open is cleared or
    // replaced.
    auto open = std::make_shared<Open>();
    m_open = open;
    setStates(ProcessingState::Loading, false);
    // Without holdOpens the open is answered here, so done is already true, await_ready skips the
    // suspension and the result comes back at once.
    if (!holdOpens)
        releaseOpens();
    Awaiter outcome{open};
    co_return co_await outcome;
}

void FakeAudioStreamPlayer::play()
{
    log << QStringLiteral("play");
    // Without a source, play only logs. With one, Idle becomes Ready and any other state, such as
    // Loading, is kept.
    if (m_hasSource)
        setStates(m_processing == ProcessingState::Idle ? ProcessingState::Ready : m_processing, true);
}

void FakeAudioStreamPlayer::pause()
{
    log << QStringLiteral("pause");
    setStates(m_processing, false);
}

void FakeAudioStreamPlayer::stop()
{
    log << QStringLiteral("stop");
    finishOpen(QStringLiteral("stopped"));
    setStates(ProcessingState::Idle, false);
}

void FakeAudioStreamPlayer::clearSource()
{
    log << QStringLiteral("clear");
    finishOpen(QStringLiteral("cleared"));
    m_hasSource = false;
    setStates(ProcessingState::Idle, false);
}

void FakeAudioStreamPlayer::releaseOpens()
{
    if (!m_open)
        return;
    const QString error = openError;
    // With openError "x", the source is dropped, the state goes to Idle and not playing, and the
    // awaiter returns "x"; a later play then changes nothing.
    if (!error.isEmpty())
        m_hasSource = false;
    setStates(error.isEmpty() ? ProcessingState::Ready : ProcessingState::Idle, false);
    finishOpen(error);
}

void FakeAudioStreamPlayer::setStates(ProcessingState processing, bool playing)
{
    if (processing == m_processing && playing == m_playing)
        return;
    m_processing = processing;
    m_playing = playing;
    emit stateChanged();
}

void FakeAudioStreamPlayer::finishOpen(const QString &error)
{
    // Taking m_open out first makes a second finish on the same open a no-op.
    const std::shared_ptr<Open> open = std::exchange(m_open, nullptr);
    if (!open)
        return;
    open->error = error;
    open->done = true;
    // From the event loop, as the real player answers.
    if (open->waiting)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [open] { open->waiting.resume(); }, Qt::QueuedConnection);
}

std::unique_ptr<AudioStreamPlayer> FakeAudioStreams::createPlayer(QString userAgent)
{
    auto player = std::make_unique<FakeAudioStreamPlayer>(userAgent);
    // lastPlayer is a QPointer and reads null once the caller destroys the player.
    lastPlayer = player.get();
    return player;
}
