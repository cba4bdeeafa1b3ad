#pragma once

#include "widgets/media_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <memory>

class VideoPlayback;
class VideoPlayer;

// The player of one video page of the gallery: made with the page, paused when the page stops
// being the current one, released with the page. It never starts by itself.
class GalleryVideoState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the gallery")
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    // 0..1 of the duration: played, and loaded ahead.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(double buffered READ buffered NOTIFY changed)
    // "00:42 / 01:30".
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)

public:
    GalleryVideoState(const MediaItem &item, VideoPlayer *videos, QObject *parent = nullptr);
    ~GalleryVideoState() override;

    bool ready() const { return m_ready; }
    bool failed() const { return m_failed; }
    bool playing() const;
    bool controlsVisible() const { return m_controlsVisible; }
    double progress() const;
    double buffered() const;
    QString timeText() const;

    Q_INVOKABLE void setVideoSink(QObject *sink);
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void seekToFraction(double fraction);
    Q_INVOKABLE void toggleControls();
    // The gallery's current page or not; leaving pauses.
    Q_INVOKABLE void setActive(bool active);
    // The page goes: the player with it.
    Q_INVOKABLE void release();

signals:
    void changed();

private:
    QCoro::Task<> load(QUrl source);

    std::unique_ptr<VideoPlayback> m_player;
    bool m_ready = false;
    bool m_failed = false;
    bool m_controlsVisible = true;
    bool m_active = true;
};
