#pragma once

#include "platform/media_controls.h"

#include <QList>
#include <QStringList>

// System media controls that show nothing: they keep what was published and let the test send
// commands.
class FakeMediaControls : public MediaControls
{
    Q_OBJECT
public:
    using MediaControls::MediaControls;

    QCoro::Task<QString> activate(QString channelId, QString channelName) override
    {
        activations << channelId + QLatin1Char('|') + channelName;
        co_return activationError;
    }
    void publishPlaybackState(QVariantMap state) override { playbackStates << state; }
    void publishMediaItem(QVariantMap item) override { mediaItems << item; }

    // As a media key or the desktop's panel would.
    void send(const QString &name) { emit command(name); }

    // What activation answers; empty for success.
    QString activationError;
    QStringList activations;
    QList<QVariantMap> playbackStates;
    QList<QVariantMap> mediaItems;
};
