#pragma once

#include <QMediaPlayer>
#include <QSignalBlocker>
#include <QUrl>

// A QMediaPlayer that drops its source before it goes. Qt 6.4's GStreamer player deletes its video
// output only after its own teardown; with a source still set, removing that output makes the
// decoder report a removed pad to the half-destroyed player, which crashes. Without a source the
// decoder is gone while the player is still whole. Its owner is partly destroyed by then, so the
// player tells no one.
class SourceReleasingMediaPlayer : public QMediaPlayer
{
    Q_OBJECT
public:
    using QMediaPlayer::QMediaPlayer;
    ~SourceReleasingMediaPlayer() override
    {
        const QSignalBlocker silent(this);
        setSource(QUrl());
    }
};
