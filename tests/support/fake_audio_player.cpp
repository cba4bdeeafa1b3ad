/*
 * Provides a fake audio playback that records loads and calls and emits the state and position
 * signals a real player would. FakeAudioPlayer makes each playback with its own holdLoads and
 * duration settings and tracks it.
 */
#include "fake_audio_player.h"

#include "utils/signal_awaiter.h"

QCoro::Task<bool> FakeAudioPlayback::load(QUrl source)
{
    loads.append(source);
    // Without holdLoads the load succeeds at once; otherwise it suspends until finishLoad emits
    // loadFinished and returns that flag.
    if (!holdLoads)
        co_return true;
    const bool ok = co_await awaitSignal(this, &FakeAudioPlayback::loadFinished);
    co_return ok;
}

void FakeAudioPlayback::play()
{
    calls.append(QStringLiteral("play"));
    emit stateChanged(true, false);
}

void FakeAudioPlayback::pause()
{
    calls.append(QStringLiteral("pause"));
    emit stateChanged(false, false);
}

void FakeAudioPlayback::seek(qint64 positionMs)
{
    calls.append(QStringLiteral("seek:%1").arg(positionMs));
    emit positionChanged(positionMs);
}

void FakeAudioPlayback::finishLoad(bool ok)
{
    emit loadFinished(ok);
}

void FakeAudioPlayback::complete()
{
    // Jumps the position to the duration, or 0 when it is unknown, then reports a stopped state
    // with the second flag set, unlike pause.
    emit positionChanged(duration.value_or(0));
    emit stateChanged(false, true);
}

std::unique_ptr<AudioPlayback> FakeAudioPlayer::createPlayback()
{
    auto player = std::make_unique<FakeAudioPlayback>();
    player->holdLoads = holdLoads;
    player->duration = duration;
    // made holds a QPointer while the caller owns the playback, so an entry reads null once that
    // playback is destroyed.
    made.append(player.get());
    return player;
}
