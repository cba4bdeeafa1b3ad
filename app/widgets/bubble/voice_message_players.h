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
    // The echo of an own send carries the server's id: the local entry's player goes with it.
    void rename(const QString &from, const QString &to);
    // A message deleted or no longer shown falls silent. Its player stays until the conversation
    // goes, as a bubble being let go may still read it.
    void silence(const QString &messageId);

private:
    QPointer<AudioPlayer> m_audio;
    QHash<QString, VoiceMessagePlayerState *> m_players;
};
