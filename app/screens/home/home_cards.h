#pragma once

#include "data/beer_checkin.h"
#include "data/event_location.h"
#include "data/gathering.h"
#include "models/event.h"
#include "models/now_playing.h"
#include "models/radio_station.h"
#include "models/recent_drinker24h.h"
#include "models/streamer_info.h"
#include "screens/home/home_format.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QVariantMap>

#include <optional>

// What each card of the home feed shows, as the rows of its section's model. The texts come from
// `HomeFormat`; these functions only pick and name them for the views.
namespace HomeCards {

inline constexpr qsizetype maxParticipantBadges = 20;

// One gathering: emoji, title, details, distance, count and the first 20 participants' badges.
QVariantMap gatheringRow(const Gathering &gathering, const Position &position,
                         const QList<EventLocation> &venues);
// One active drinker: ring, emoji, name, label line and distance. A record, not a map: the
// feed has hundreds of these and compares them all at each refresh.
struct DrinkerTile
{
    QString clientId;
    QString name;
    QString emoji;
    double fill = 0;
    QColor color;
    QString line;
    QString distance;

    bool operator==(const DrinkerTile &) const = default;
    QVariantMap toMap() const;
};
DrinkerTile drinkerTile(const BeerCheckin &checkin, const Position &position,
                        const QList<EventLocation> &venues, qint64 nowSeconds);

struct LiveStation
{
    RadioStation station;
    NowPlaying nowPlaying;
    std::optional<StreamerInfo> streamer;
    std::optional<BeerCheckin> linkedDrinker;
};
// One station on air: cover, streamer, song, the linked account and its drink.
QVariantMap liveChipRow(const LiveStation &live, const Position &position, const QList<EventLocation> &venues,
                        qint64 nowSeconds);
// One drinker of the last 24 hours with the emojis of the drinks.
QVariantMap drinkerBadgeRow(const RecentDrinker24h &drinker);
// The events grid: one row per column of three, with its width and its events with their tags.
QList<QVariantMap> eventColumnRows(const QList<HomeFormat::DatedEvent> &sortedEvents, QDate today,
                                   double base);

} // namespace HomeCards
