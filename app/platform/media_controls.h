#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

// The system's media controls (media keys, the desktop's now-playing panel) for one player.
//
// A playback state map holds "controls" (a list of "play", "pause"), "compactActionIndices" (a
// list of numbers), "processingState" ("idle", "loading", "buffering", "ready", "completed") and
// "playing" (a flag). A media item map holds "id", "title", "artist", "artUri" (an http(s)
// address or absent) and "playable".
class LUMTRA_PLATFORM_EXPORT MediaControls : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "media_controls";

    using PlatformService::PlatformService;

    // Registers the player with the system; gives the reason it could not, empty on success.
    virtual QCoro::Task<QString> activate(QString channelId, QString channelName) = 0;
    virtual void publishPlaybackState(QVariantMap state) = 0;
    virtual void publishMediaItem(QVariantMap item) = 0;

signals:
    // What the user asked for: "play", "pause", "click" (the play/pause media button) or "stop".
    void command(const QString &name);
};
