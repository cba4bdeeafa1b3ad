/*
 * Implements the event and band matching that `filter` applies, each field tested with the
 * case-insensitive `found`.
 */
#include "screens/events/events_search.h"

#include <algorithm>

bool EventsSearch::matches(const Event &event) const
{
    if (isEmpty())
        return true;
    // A missing venue or city counts as empty text, which a non-empty query never matches.
    return found(event.title) || found(event.locationName.value_or(QString())) ||
           found(event.locationCity.value_or(QString())) ||
           std::any_of(event.bands.cbegin(), event.bands.cend(),
                       [this](const EventBand &band) { return found(band.name); });
}

bool EventsSearch::matches(const Band &band) const
{
    if (isEmpty())
        return true;
    return found(band.name) || std::any_of(band.genres.cbegin(), band.genres.cend(),
                                           [this](const QString &genre) { return found(genre); });
}
