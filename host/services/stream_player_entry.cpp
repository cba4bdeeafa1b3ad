/*
 * Exports the stream player library's entries: one starts GStreamer and returns an empty text or
 * the failure reason, freeing GStreamer's error; the other makes a player the caller owns.
 */
#include <gst/gst.h>

#include "services/gst_audio_stream_player.h"
#include "services/stream_player_entry.h"

extern "C" Q_DECL_EXPORT QString lumtraInitStreamPlayer()
{
    GError *error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error))
        return {};
    const QString reason =
        error ? QString::fromUtf8(error->message) : QStringLiteral("GStreamer did not start");
    if (error)
        g_error_free(error);
    return reason;
}

extern "C" Q_DECL_EXPORT AudioStreamPlayer *lumtraCreateStreamPlayer(const StreamPlayerOptions &options)
{
    return new GstAudioStreamPlayer(options);
}
