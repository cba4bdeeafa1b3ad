#pragma once

#include "models/now_playing.h"
#include "models/radio_station.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The rules of the full-window radio player: how a drag moves and ends it, which page the
// swipe shows, and the texts of a station's page.
class RadioFullPlayerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell while the player is open")

public:
    using QObject::QObject;

    // The slide after a vertical drag by `dy` pixels (down positive) in a window `height` high:
    // 0 is hidden below, 1 in place.
    static qreal draggedSlide(qreal slide, qreal dy, qreal height);
    // Whether a drag that ends at `slide` with `velocity` (pixels per second, down positive)
    // closes the player; otherwise it goes back in place.
    static bool closesOnDragEnd(qreal slide, qreal velocity);
    // The page under the middle of a sideways list of `count` pages each `width` wide.
    static int pageAt(qreal contentX, qreal width, int count);

    // The texts of a station's page: the selected page shows the radio's record where it has
    // one, every other page the station itself.
    static QString pageTitle(const RadioStation &station, const NowPlaying &nowPlaying, bool selected);
    static QString pageArtist(const RadioStation &station, const NowPlaying &nowPlaying, bool selected);
};
