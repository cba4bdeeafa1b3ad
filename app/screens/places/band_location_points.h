#pragma once

#include "models/event.h"

#include <QDate>
#include <QList>

// One place on the band map: `isCurrent` when an event of the band there runs today.
struct BandLocationPoint
{
    double lat = 0;
    double lng = 0;
    bool isCurrent = false;

    bool operator==(const BandLocationPoint &) const = default;
};

// The places of `events` (newest first), one per coordinate pair to 6 decimals, in the order they
// first appear. An event whose coordinates do not both read as numbers adds none.
QList<BandLocationPoint> bandLocationPoints(const QList<Event> &events, QDate today);
