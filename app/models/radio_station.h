#pragma once

#include <QString>
#include <QUrl>

#include <array>

// One station of the fixed table the radio plays from.
struct RadioStation
{
    // Stored as the default station, sent with song requests, first half of streamer keys.
    QString id;
    QString name;
    // The genre line under the name.
    QString tagline;
    // The now-playing JSON: one station object for the home station, a list for the partners.
    QUrl nowPlayingUrl;
    // Empty when the station has no stream of its own.
    QUrl streamUrl;

    bool operator==(const RadioStation &) const = default;
};

// The three stations in their fixed order: an index into the radio state is an index here.
using RadioStationTable = std::array<RadioStation, 3>;

// Where each station's server lives; a build fixes them.
struct RadioStationOrigins
{
    QString home;
    QString kellerfunk;
    QString bruchwelle;
};

RadioStationTable radioStations(const RadioStationOrigins &origins);
