#pragma once

#include <QString>

#include <chrono>

class AudioStreamPlayer;

struct StreamPlayerOptions
{
    QString userAgent;
    // A GStreamer bin description of the audio output, e.g. "autoaudiosink".
    QString sink;
    // How long the stream may send nothing before playback ends with an error.
    std::chrono::seconds silenceLimit{15};
};

// The entries of the stream player library, which the audio streams service loads by name on a
// worker thread with the first stream. The first initialises GStreamer (which scans its plug-ins)
// and gives the reason it could not, empty on success; the second must only be called after it.
using InitStreamPlayer = QString (*)();
using CreateStreamPlayer = AudioStreamPlayer *(*)(const StreamPlayerOptions &options);
inline constexpr char streamPlayerLibrary[] = "lumtra_stream_player";
inline constexpr char streamPlayerInitEntry[] = "lumtraInitStreamPlayer";
inline constexpr char streamPlayerCreateEntry[] = "lumtraCreateStreamPlayer";
