#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What one station plays right now, read from its now-playing answer.
struct NowPlaying
{
    QString title;
    QString artist;
    // The cover: the live show's picture while live, else the song's.
    std::optional<QString> art;
    bool isLive = false;
    std::optional<QString> streamerName;
    // Start of the live show, seconds since the epoch.
    std::optional<qint64> broadcastStart;
    // The stream the station's server names.
    std::optional<QString> listenUrl;

    // Stands for a station of which nothing is known.
    static NowPlaying defaultRecord();
    // What a station shows until its first answer: its own name and tagline.
    static NowPlaying unknown(const QString &stationName, const QString &tagline);

    // Fails when one of the objects "now_playing", "now_playing.song", "live", "station" is
    // something else, or when "now_playing.duration", "now_playing.elapsed" or
    // "live.broadcast_start" is not a whole number a double holds exactly. Null counts as absent.
    static std::optional<NowPlaying> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const NowPlaying &) const = default;
};
