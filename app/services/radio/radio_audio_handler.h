#pragma once

#include "platform/audio_stream_player.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class MediaControls;

// The radio's player for the whole run, and what it shows the system's media controls: the
// playback state and the media item, each kept and replaced as a whole. The controls' commands
// act on the player; a play without a source asks for one through `sourceWanted`.
class RadioAudioHandler : public QObject
{
    Q_OBJECT
public:
    struct PlaybackState
    {
        enum class Control { Play, Pause };

        QList<Control> controls;
        QList<int> compactActionIndices{0};
        AudioStreamPlayer::ProcessingState processingState = AudioStreamPlayer::ProcessingState::Idle;
        bool playing = false;

        bool operator==(const PlaybackState &) const = default;
    };

    struct MediaItem
    {
        QString id;
        QString title;
        QString artist;
        // http(s) only.
        std::optional<QUrl> artUri;
        bool playable = true;

        bool operator==(const MediaItem &) const = default;
    };

    static constexpr QLatin1StringView mediaId{"lumtra_radio"};

    explicit RadioAudioHandler(std::unique_ptr<AudioStreamPlayer> player, QObject *parent = nullptr);
    ~RadioAudioHandler() override;

    // From now on the controls show what this handler publishes, and their commands reach it.
    void useMediaControls(MediaControls *controls);

    const PlaybackState &playbackState() const { return m_playbackState; }
    const MediaItem &mediaItem() const { return m_mediaItem; }

    // Gives the player its stream; the reason it cannot play it, empty when it can.
    QCoro::Task<QString> setSource(QUrl url);
    void clearSource();

    // Plays the source the player has; without one, asks for it through `sourceWanted`.
    void play();
    void pause();
    // Stops the player, then shows the controls an idle player without buttons.
    void stop();
    // Empty texts show the home station's name and tagline.
    void updateNowPlaying(const QString &title, const QString &artist, const std::optional<QString> &artUrl);

signals:
    void playbackStateChanged();
    void mediaItemChanged();
    // A play found no source to play.
    void sourceWanted();

private:
    void broadcastState();
    void handleCommand(const QString &name);
    void setPlaybackState(PlaybackState state);
    void setMediaItem(MediaItem item);

    std::unique_ptr<AudioStreamPlayer> m_player;
    QPointer<MediaControls> m_controls;
    PlaybackState m_playbackState;
    MediaItem m_mediaItem;
    bool m_hasSource = false;
    // Counts source changes: only the newest open decides whether there is a source.
    quint64 m_sourceGeneration = 0;
};
