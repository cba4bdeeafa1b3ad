/*
 * A playback double that logs loads and transport calls, updates its own state and emits changed
 * after each; the player keeps a guarded list of every playback it made.
 */
#include "fake_video_player.h"

QCoro::Task<bool> FakeVideoPlayback::load(QUrl source)
{
    loads.append(source);
    co_return loadResult;
}

void FakeVideoPlayback::play()
{
    calls.append(QStringLiteral("play"));
    playing = true;
    emit changed();
}

void FakeVideoPlayback::pause()
{
    calls.append(QStringLiteral("pause"));
    playing = false;
    emit changed();
}

void FakeVideoPlayback::seek(qint64 positionMs)
{
    calls.append(QStringLiteral("seek:%1").arg(positionMs));
    position = positionMs;
    emit changed();
}

std::unique_ptr<VideoPlayback> FakeVideoPlayer::createPlayback()
{
    auto player = std::make_unique<FakeVideoPlayback>();
    // Kept as a QPointer, so an entry turns null once the caller frees that playback.
    made.append(player.get());
    return player;
}
