#pragma once

#include "models/event.h"

#include <QString>

// The text that goes with a shared flyer.
namespace EventShareText {

// The start day written out and, when the end falls on another calendar day, " bis " and the end.
QString formatDateRange(const Event &event);
// Title, date, time, admission, venue, map link (below `mapsSearchUrl`), bands and tickets, one
// per line, each but the title only when the event has its data.
QString flyerShareText(const Event &event, const QString &mapsSearchUrl);

} // namespace EventShareText
