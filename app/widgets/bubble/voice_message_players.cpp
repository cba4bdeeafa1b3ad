/*
 * Keeps one VoiceMessagePlayerState per message id for a conversation and hands out the same
 * player each time a bubble asks, so playback outlives bubble rebuilds. player() makes players
 * lazily, rename() re-keys a player when a sent message's id changes, and silence() pauses one.
 * Every player is parented to this object, so each lives as long as it.
 */
#include "widgets/bubble/voice_message_players.h"

#include "platform/audio_player.h"
#include "widgets/bubble/bubble_content.h"
#include "widgets/bubble/voice_message_player.h"

VoiceMessagePlayers::VoiceMessagePlayers(AudioPlayer *audio, QObject *parent)
    : QObject(parent), m_audio(audio)
{}

VoiceMessagePlayers::~VoiceMessagePlayers() = default;

VoiceMessagePlayerState *VoiceMessagePlayers::player(const ChatMessage &message, bool isMe)
{
    if (message.deletedState || BubbleContent::kind(message, 0) != BubbleContent::Kind::Voice)
        return nullptr;
    const std::optional<QString> url = webMediaUrl(message);
    if (!url)
        return nullptr;
    // A player already made keeps its state and is only offered the message's current local path,
    // so a file saved after the first ask can still reach it.
    if (VoiceMessagePlayerState *known = m_players.value(message.id)) {
        known->offerLocalPath(message.localPath);
        return known;
    }
    auto *made = new VoiceMessagePlayerState(
        {.url = *url,
         .localPath = message.localPath,
         .isMe = isMe,
         .waveformJson = message.body.isEmpty() ? std::nullopt : std::optional(message.body)},
        m_audio, this);
    m_players.insert(message.id, made);
    return made;
}

void VoiceMessagePlayers::rename(const QString &from, const QString &to)
{
    VoiceMessagePlayerState *moving = m_players.value(from);
    if (from == to || !moving)
        return;
    m_players.remove(from);
    // The server's id already had a player of its own: that one stays the message's.
    if (m_players.contains(to))
        moving->pause();
    else
        m_players.insert(to, moving);
}

void VoiceMessagePlayers::silence(const QString &messageId)
{
    if (VoiceMessagePlayerState *player = m_players.value(messageId))
        player->pause();
}
