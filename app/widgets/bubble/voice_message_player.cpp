/*
 * Lazily prepares one audio playback for a message and mirrors its position and state into
 * properties for the view. toggle and seekToFraction start coroutines that first await prepare.
 * That either runs runPreparation or, while one is already running, waits for its prepared signal,
 * so only one player is made. Playback signals then update position, playing and completion, and
 * each emits changed.
 */
#include "widgets/bubble/voice_message_player.h"

#include "platform/audio_player.h"
#include "utils/media_time.h"
#include "utils/signal_awaiter.h"
#include "utils/web_address.h"
#include "widgets/bubble/waveform.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

VoiceMessagePlayerState::VoiceMessagePlayerState(Inputs inputs, AudioPlayer *audio, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_audio(audio),
      m_levels(parseWaveform(m_inputs.waveformJson))
{}

VoiceMessagePlayerState::~VoiceMessagePlayerState() = default;

double VoiceMessagePlayerState::progress() const
{
    // A zero or negative duration gives 0 rather than dividing by zero.
    if (m_durationMs < 1)
        return 0;
    return std::clamp(double(m_positionMs) / double(m_durationMs), 0.0, 1.0);
}

QString VoiceMessagePlayerState::timeLabel() const
{
    // Zero duration means not loaded or the load failed; while playing the label counts the
    // position, otherwise it shows the full length.
    if (m_durationMs == 0)
        return QStringLiteral("--:--");
    return formatMediaTime(m_playing ? m_positionMs : m_durationMs);
}

void VoiceMessagePlayerState::toggle()
{
    toggleAsync();
}

void VoiceMessagePlayerState::seekToFraction(double fraction)
{
    seekToFractionAsync(fraction);
}

void VoiceMessagePlayerState::pause()
{
    if (m_player && m_playing)
        m_player->pause();
}

void VoiceMessagePlayerState::offerLocalPath(const std::optional<QString> &localPath)
{
    // Ignored once preparation has begun, because runPreparation has already picked the source.
    if (!m_initialized && !m_loading && localPath && !localPath->isEmpty())
        m_inputs.localPath = localPath;
}

QCoro::Task<> VoiceMessagePlayerState::toggleAsync()
{
    // The object may be destroyed while preparation is awaited; the guard stops any member access
    // after that.
    QPointer<VoiceMessagePlayerState> self(this);
    co_await prepare();
    if (!self || !m_player)
        co_return;
    if (m_playing) {
        m_player->pause();
        co_return;
    }
    // A player at its end does not start over by itself everywhere.
    if (m_completed || (m_durationMs > 0 && m_positionMs >= m_durationMs))
        m_player->seek(0);
    m_completed = false;
    m_player->play();
}

QCoro::Task<> VoiceMessagePlayerState::seekToFractionAsync(double fraction)
{
    QPointer<VoiceMessagePlayerState> self(this);
    co_await prepare();
    if (!self || !m_player)
        co_return;
    // For example, fraction 0.25 of 80000 ms seeks to 20000 ms; fractions outside 0..1 clamp to
    // the ends.
    m_player->seek(std::llround(std::clamp(fraction, 0.0, 1.0) * double(m_durationMs)));
}

QCoro::Task<> VoiceMessagePlayerState::prepare()
{
    if (m_initialized)
        co_return;
    if (m_loading) {
        // Another caller prepares: wait for it rather than make a second player.
        co_await awaitSignal(this, &VoiceMessagePlayerState::prepared);
        co_return;
    }
    co_await runPreparation();
}

QCoro::Task<> VoiceMessagePlayerState::runPreparation()
{
    QPointer<VoiceMessagePlayerState> self(this);
    m_loading = true;
    emit changed();
    // Only this device sets local paths; a URL plays only from the web.
    const bool local = m_inputs.localPath && !m_inputs.localPath->isEmpty();
    const std::optional<QString> web = webAddress(m_inputs.url);
    // A local path wins over the URL; a URL that webAddress rejects leaves nothing playable, and
    // then no player is made.
    const QUrl source = local ? QUrl::fromLocalFile(*m_inputs.localPath) : QUrl(web.value_or(QString()));
    const bool playable = local || web;
    m_player = m_audio && playable ? m_audio->createPlayback() : nullptr;
    if (m_player) {
        connect(m_player.get(), &AudioPlayback::positionChanged, this, [this](qint64 positionMs) {
            m_positionMs = positionMs;
            emit changed();
        });
        connect(m_player.get(), &AudioPlayback::stateChanged, this, [this](bool playing, bool completed) {
            // A completed player counts as not playing, and its position rewinds to 0, so the
            // label shows the duration again.
            m_playing = playing && !completed;
            m_completed = completed;
            if (completed)
                m_positionMs = 0;
            emit changed();
        });
        const bool loaded = co_await m_player->load(source);
        if (!self)
            co_return;
        // A failed load leaves the duration at 0, so progress stays 0 and the label reads "--:--".
        // initialized is still set, so the load is not retried.
        m_durationMs = loaded ? m_player->durationMs().value_or(0) : 0;
    }
    m_initialized = true;
    m_loading = false;
    emit changed();
    emit prepared();
}
