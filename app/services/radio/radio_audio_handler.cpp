/*
 * Wraps an AudioStreamPlayer: each player state change becomes a PlaybackState, and each changed
 * state or media item is kept, pushed as a QVariantMap to the media controls when they are
 * attached, and announced by signal. Commands from the controls come back through handleCommand.
 * setSource counts generations so that only the latest open decides m_hasSource, and a play
 * without a source emits sourceWanted instead of reaching the player.
 */
#include "services/radio/radio_audio_handler.h"

#include "platform/media_controls.h"
#include "utils/web_url.h"

#include <QDebug>
#include <QVariantList>

namespace {

// Idle, and any value outside the listed cases, falls through to "idle".
QString processingStateName(AudioStreamPlayer::ProcessingState state)
{
    switch (state) {
    case AudioStreamPlayer::ProcessingState::Loading:
        return QStringLiteral("loading");
    case AudioStreamPlayer::ProcessingState::Buffering:
        return QStringLiteral("buffering");
    case AudioStreamPlayer::ProcessingState::Ready:
        return QStringLiteral("ready");
    case AudioStreamPlayer::ProcessingState::Completed:
        return QStringLiteral("completed");
    case AudioStreamPlayer::ProcessingState::Idle:
        break;
    }
    return QStringLiteral("idle");
}

// Flattens a state into the map the controls take: buttons as "play" or "pause" names, indices as
// plain ints.
QVariantMap playbackStateMap(const RadioAudioHandler::PlaybackState &state)
{
    QStringList controls;
    for (const RadioAudioHandler::PlaybackState::Control control : state.controls)
        controls.append(control == RadioAudioHandler::PlaybackState::Control::Pause ? QStringLiteral("pause")
                                                                                    : QStringLiteral("play"));
    QVariantList indices;
    for (const int index : state.compactActionIndices)
        indices.append(index);
    return {{QStringLiteral("controls"), controls},
            {QStringLiteral("compactActionIndices"), indices},
            {QStringLiteral("processingState"), processingStateName(state.processingState)},
            {QStringLiteral("playing"), state.playing}};
}

// artUri is left out of the map when unset, not sent empty.
QVariantMap mediaItemMap(const RadioAudioHandler::MediaItem &item)
{
    QVariantMap map{{QStringLiteral("id"), item.id},
                    {QStringLiteral("title"), item.title},
                    {QStringLiteral("artist"), item.artist},
                    {QStringLiteral("playable"), item.playable}};
    if (item.artUri)
        map.insert(QStringLiteral("artUri"), item.artUri->toString());
    return map;
}

} // namespace

RadioAudioHandler::RadioAudioHandler(std::unique_ptr<AudioStreamPlayer> player, QObject *parent)
    : QObject(parent), m_player(std::move(player))
{
    connect(m_player.get(), &AudioStreamPlayer::stateChanged, this, &RadioAudioHandler::broadcastState);
    // The default item until the first now-playing update, with the same texts updateNowPlaying
    // falls back to.
    m_mediaItem = {.id = QString(mediaId),
                   .title = QStringLiteral("RADIO-KALVORY"),
                   .artist = QStringLiteral("Oi! Punk & Ska"),
                   .artUri = std::nullopt,
                   .playable = true};
    // Records the player's current state before any controls are attached, so the first controls
    // see it at once.
    broadcastState();
}

RadioAudioHandler::~RadioAudioHandler() = default;

void RadioAudioHandler::useMediaControls(MediaControls *controls)
{
    // Held as a QPointer: once the controls are destroyed, publishing to them stops.
    m_controls = controls;
    if (!controls)
        return;
    connect(controls, &MediaControls::command, this, &RadioAudioHandler::handleCommand);
    // The current state and item go out at once, so the controls need not wait for the next
    // change.
    controls->publishPlaybackState(playbackStateMap(m_playbackState));
    controls->publishMediaItem(mediaItemMap(m_mediaItem));
}

QCoro::Task<QString> RadioAudioHandler::setSource(QUrl url)
{
    // Each setSource and clearSource raises the generation: an open at generation 1 still pending
    // when another starts at 2 finishes with 1 != 2 and leaves m_hasSource to the newer open.
    const quint64 generation = ++m_sourceGeneration;
    // No source counts while opening, so a play meanwhile asks for a source.
    m_hasSource = false;
    // The handler may be destroyed while the player opens; `self` is checked before members are
    // touched.
    const QPointer<RadioAudioHandler> self(this);
    const QString error = co_await m_player->setSource(url);
    if (self && generation == m_sourceGeneration)
        m_hasSource = error.isEmpty();
    co_return error;
}

void RadioAudioHandler::clearSource()
{
    // Invalidates any setSource still waiting for its result, so it cannot mark a source present.
    ++m_sourceGeneration;
    m_hasSource = false;
    m_player->clearSource();
}

void RadioAudioHandler::play()
{
    // The request goes out as a signal; the player is not called.
    if (!m_hasSource) {
        emit sourceWanted();
        return;
    }
    m_player->play();
}

void RadioAudioHandler::pause()
{
    m_player->pause();
}

void RadioAudioHandler::stop()
{
    m_player->stop();
    // Starts from the current state so compactActionIndices stay, while the buttons are cleared
    // and the state is idle and not playing.
    PlaybackState stopped = m_playbackState;
    stopped.controls.clear();
    stopped.processingState = AudioStreamPlayer::ProcessingState::Idle;
    stopped.playing = false;
    setPlaybackState(stopped);
}

void RadioAudioHandler::updateNowPlaying(const QString &title, const QString &artist,
                                         const std::optional<QString> &artUrl)
{
    // An empty title or artist falls back to the station defaults; an art address webUrl gives no
    // URL for leaves the item without art.
    setMediaItem({.id = QString(mediaId),
                  .title = title.isEmpty() ? QStringLiteral("RADIO-KALVORY") : title,
                  .artist = artist.isEmpty() ? QStringLiteral("Oi! Punk & Ska") : artist,
                  .artUri = artUrl ? webUrl(*artUrl) : std::nullopt,
                  .playable = true});
}

void RadioAudioHandler::broadcastState()
{
    // One button at compact index 0: Pause while playing, Play otherwise.
    const bool playing = m_player->playing();
    setPlaybackState({.controls = {playing ? PlaybackState::Control::Pause : PlaybackState::Control::Play},
                      .compactActionIndices = {0},
                      .processingState = m_player->processingState(),
                      .playing = playing});
}

void RadioAudioHandler::handleCommand(const QString &name)
{
    qDebug().noquote() << "[RadioAudioHandler] command" << name;
    // "click" toggles on the kept state, not the player's; other names only reach the log.
    if (name == QLatin1StringView("play"))
        play();
    else if (name == QLatin1StringView("pause"))
        pause();
    else if (name == QLatin1StringView("click") && m_playbackState.playing)
        pause();
    else if (name == QLatin1StringView("click"))
        play();
    else if (name == QLatin1StringView("stop"))
        stop();
}

void RadioAudioHandler::setPlaybackState(PlaybackState state)
{
    // Equal states are dropped, so neither the controls nor listeners hear the same state twice.
    if (state == m_playbackState)
        return;
    m_playbackState = std::move(state);
    if (m_controls)
        m_controls->publishPlaybackState(playbackStateMap(m_playbackState));
    emit playbackStateChanged();
}

void RadioAudioHandler::setMediaItem(MediaItem item)
{
    // As with states, an unchanged item is neither published nor signalled.
    if (item == m_mediaItem)
        return;
    m_mediaItem = std::move(item);
    if (m_controls)
        m_controls->publishMediaItem(mediaItemMap(m_mediaItem));
    emit mediaItemChanged();
}
