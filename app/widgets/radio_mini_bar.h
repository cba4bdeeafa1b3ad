#pragma once

#include "models/now_playing.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <optional>

class RadioNotifier;

// What the radio's mini bar shows for the radio state, and what its gestures do. The view only
// measures velocities and hands them over.
class RadioMiniBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The radio; none when start-up made no audio handler, and the bar then shows the defaults.
    Q_PROPERTY(RadioNotifier *radio READ radio WRITE setRadio NOTIFY radioChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    // The streamer on air in capitals; empty when not live or without a name.
    Q_PROPERTY(QString streamer READ streamer NOTIFY changed)
    Q_PROPERTY(QString artist READ artist NOTIFY changed)
    Q_MOC_INCLUDE("providers/radio_notifier.h")

public:
    using QObject::QObject;

    static QString titleFor(const NowPlaying &nowPlaying);
    static QString streamerFor(const NowPlaying &nowPlaying);
    static QString artistFor(const NowPlaying &nowPlaying);
    // The station a sideways fling goes to, none for a slow one.
    static std::optional<int> swipeTarget(qreal velocity, int selectedIndex);

    RadioNotifier *radio() const { return m_radio; }
    void setRadio(RadioNotifier *radio);
    QString title() const { return titleFor(nowPlaying()); }
    bool isLive() const { return nowPlaying().isLive; }
    QString streamer() const { return streamerFor(nowPlaying()); }
    QString artist() const { return artistFor(nowPlaying()); }

    // The end of a vertical drag, upwards negative, in pixels per second: true when it opens the
    // full player.
    Q_INVOKABLE bool opensOnVerticalFling(qreal velocity) const;
    // The end of a horizontal drag: a fast one switches station without waiting for it.
    Q_INVOKABLE void endHorizontalDrag(qreal velocity);

signals:
    void radioChanged();
    void changed();

private:
    NowPlaying nowPlaying() const;

    QPointer<RadioNotifier> m_radio;
};
