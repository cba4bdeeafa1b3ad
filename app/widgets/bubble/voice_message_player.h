#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <memory>
#include <optional>

class AudioPlayer;
class AudioPlayback;

// The player of one voice or audio message, kept by the conversation for whichever bubble shows
// the message. Nothing loads until the first play or seek; then one player is made for its whole
// life.
class VoiceMessagePlayerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the conversation")
    Q_PROPERTY(bool isMe READ isMe CONSTANT)
    // The levels from the body; empty means the view shows a slider.
    Q_PROPERTY(QList<double> levels READ levels CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    // The slider works once the audio is prepared.
    Q_PROPERTY(bool initialized READ initialized NOTIFY changed)
    // 0..1 of the duration.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY changed)

public:
    struct Inputs
    {
        QString url;
        std::optional<QString> localPath;
        bool isMe = false;
        std::optional<QString> waveformJson;
    };

    // Without `audio` nothing ever plays.
    VoiceMessagePlayerState(Inputs inputs, AudioPlayer *audio, QObject *parent = nullptr);
    ~VoiceMessagePlayerState() override;

    bool isMe() const { return m_inputs.isMe; }
    QList<double> levels() const { return m_levels; }
    bool loading() const { return m_loading; }
    bool playing() const { return m_playing; }
    bool initialized() const { return m_initialized; }
    double progress() const;
    QString timeLabel() const;

    // The round button: pause while playing, else play (from the start after the end).
    Q_INVOKABLE void toggle();
    // A tap or drag on the waveform, or the slider: `fraction` of the duration.
    Q_INVOKABLE void seekToFraction(double fraction);

    // Stops the sound where it is.
    void pause();
    // A local copy that appeared later (a finished download) is played from when the player is
    // not prepared yet; once prepared, the source stays.
    void offerLocalPath(const std::optional<QString> &localPath);

    // Both await the one preparation.
    QCoro::Task<> toggleAsync();
    QCoro::Task<> seekToFractionAsync(double fraction);

signals:
    void changed();
    void prepared();

private:
    QCoro::Task<> prepare();
    QCoro::Task<> runPreparation();

    Inputs m_inputs;
    QPointer<AudioPlayer> m_audio;
    QList<double> m_levels;
    std::unique_ptr<AudioPlayback> m_player;
    qint64 m_durationMs = 0;
    qint64 m_positionMs = 0;
    bool m_playing = false;
    bool m_completed = false;
    bool m_loading = false;
    bool m_initialized = false;
};
