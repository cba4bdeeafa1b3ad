#pragma once

#include "models/chat_message.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class AudioPlayer;
class VoiceMessagePlayerState;

// The voice message players of one open conversation, one per message. A bubble is rebuilt on
// every change of its row and whenever it scrolls back into view; its player lives here, so a
// playing message keeps sounding under the controls of whichever bubble shows it. All players go
// with the conversation.
class VoiceMessagePlayers : public QObject
{
    Q_OBJECT

public:
    // Without `audio` nothing ever plays.
    explicit VoiceMessagePlayers(AudioPlayer *audio, QObject *parent = nullptr);
    ~VoiceMessagePlayers() override;

    // The message's player, made on the first ask; none for a message with nothing to play yet
    // (not a voice or audio message, or no address on the web).
    VoiceMessagePlayerState *player(const ChatMessage &message, bool isMe);

private:
    QPointer<AudioPlayer> m_audio;
    QHash<QString, VoiceMessagePlayerState *> m_players;
};
