/*
 * Turns home-screen data (gatherings, check-ins, live stations, recent drinkers and dated events)
 * into QVariantMaps keyed by the names the QML views read. Formatting comes from HomeFormat and
 * DrinkCatalog. These functions pick fields, replace missing optionals with empty strings or none,
 * and assemble nested lists. liveChipRow reuses drinkerTile when a station has a linked drinker.
 */
#include "screens/home/home_cards.h"

#include "data/drink_catalog.h"

#include <QDateTime>

namespace HomeCards {

// Badges cover only the first maxParticipantBadges participants, while count shows
// participantCount, so the count can exceed the number of badges.
QVariantMap gatheringRow(const Gathering &gathering, const Position &position,
                         const QList<EventLocation> &venues)
{
    QVariantList badges;
    for (const GatheringParticipant &member :
         gathering.participants.first(std::min(gathering.participants.size(), maxParticipantBadges))) {
        const QString count = QString::number(member.drinksSinceStart);
        // The label adds " · count" only from one drink upward; the tooltip always carries the
        // count, as in "name · 0 seit Start".
        badges.append(
            QVariantMap{{QStringLiteral("emoji"), DrinkCatalog::emoji(member.drink, member.drinkSubtype)},
                        {QStringLiteral("label"), member.drinksSinceStart >= 1
                                                      ? member.displayName + QStringLiteral(" · ") + count
                                                      : member.displayName},
                        {QStringLiteral("tooltip"), member.displayName + QStringLiteral(" · ") + count +
                                                        QStringLiteral(" seit Start")}});
    }
    return {{QStringLiteral("id"), gathering.id},
            {QStringLiteral("emoji"), HomeFormat::placeEmoji(gathering.placeType)},
            {QStringLiteral("title"), gathering.displayName},
            {QStringLiteral("details"), HomeFormat::gatheringDetails(gathering, venues)},
            {QStringLiteral("distance"), HomeFormat::gatheringDistance(gathering, position)},
            {QStringLiteral("count"), QStringLiteral("👥 ") + QString::number(gathering.participantCount)},
            {QStringLiteral("badges"), badges}};
}

QVariantMap DrinkerTile::toMap() const
{
    // color is passed as QColor::name(), a "#rrggbb" string.
    return {{QStringLiteral("clientId"), clientId},  {QStringLiteral("name"), name},
            {QStringLiteral("emoji"), emoji},        {QStringLiteral("fill"), fill},
            {QStringLiteral("color"), color.name()}, {QStringLiteral("line"), line},
            {QStringLiteral("distance"), distance}};
}

DrinkerTile drinkerTile(const BeerCheckin &checkin, const Position &position,
                        const QList<EventLocation> &venues, qint64 nowSeconds)
{
    // A missing display name and an unknown distance both become empty strings.
    return {.clientId = checkin.clientId,
            .name = checkin.displayName.value_or(QString()),
            .emoji = DrinkCatalog::emoji(checkin.drink, checkin.drinkSubtype),
            .fill = HomeFormat::fillLevel(checkin, nowSeconds),
            .color = HomeFormat::drinkColor(checkin.drink),
            .line = HomeFormat::checkinLine(checkin, venues),
            .distance = HomeFormat::checkinDistance(checkin, position).value_or(QString())};
}

QVariantMap liveChipRow(const LiveStation &live, const Position &position, const QList<EventLocation> &venues,
                        qint64 nowSeconds)
{
    const NowPlaying &playing = live.nowPlaying;
    const QString streamerName = playing.streamerName.value_or(QString());
    // Linked fields are read only when the station has a streamer; otherwise they are none or
    // empty.
    const std::optional<QString> linkedUserId = live.streamer ? live.streamer->linkedUserId : std::nullopt;
    const QString linkedName =
        live.streamer ? live.streamer->linkedDisplayName.value_or(QString()) : QString();
    // since is the broadcast start in local time as "seit HH:mm", or empty when unknown.
    // avatarName falls back to the streamer name when the linked name is empty.
    QVariantMap row{{QStringLiteral("stationId"), live.station.id},
                    {QStringLiteral("stationName"), live.station.name},
                    {QStringLiteral("streamerName"), streamerName.toUpper()},
                    {QStringLiteral("title"), playing.title},
                    {QStringLiteral("artist"), playing.artist},
                    {QStringLiteral("art"), playing.art.value_or(QString())},
                    {QStringLiteral("since"),
                     playing.broadcastStart
                         ? QStringLiteral("seit ") + QDateTime::fromSecsSinceEpoch(*playing.broadcastStart)
                                                         .toLocalTime()
                                                         .toString(QStringLiteral("HH:mm"))
                         : QString()},
                    {QStringLiteral("linked"), linkedUserId.has_value()},
                    {QStringLiteral("avatarUrl"),
                     live.streamer ? live.streamer->linkedAvatarUrl.value_or(QString()) : QString()},
                    {QStringLiteral("avatarName"), linkedName.isEmpty() ? streamerName : linkedName},
                    {QStringLiteral("hasDrinker"), live.linkedDrinker.has_value()}};
    // The "drinker" key exists only when hasDrinker is true.
    if (live.linkedDrinker)
        row.insert(QStringLiteral("drinker"),
                   drinkerTile(*live.linkedDrinker, position, venues, nowSeconds).toMap());
    return row;
}

QVariantMap drinkerBadgeRow(const RecentDrinker24h &drinker)
{
    QStringList emojis;
    // Emojis are joined with single spaces, in the order of drinker.drinks.
    for (const RecentDrinker24hDrink &drink : drinker.drinks)
        emojis.append(DrinkCatalog::emoji(drink.drink, drink.drinkSubtype));
    return {{QStringLiteral("key"), drinker.key},
            {QStringLiteral("name"), drinker.displayName},
            {QStringLiteral("avatarUrl"), drinker.avatarUrl.value_or(QString())},
            {QStringLiteral("emojis"), emojis.join(QLatin1Char(' '))},
            {QStringLiteral("active"), drinker.isActive}};
}

// Column count comes from the widths HomeFormat computes. Each column takes the next block of
// eventsPerColumn events from the sorted list: at four per column with ten events, column 2 holds
// indices 8 and 9.
QList<QVariantMap> eventColumnRows(const QList<HomeFormat::DatedEvent> &sortedEvents, QDate today,
                                   double base)
{
    const QList<double> widths = HomeFormat::eventColumnWidths(sortedEvents, base);
    QList<QVariantMap> columns;
    for (qsizetype column = 0; column < widths.size(); ++column) {
        QVariantList events;
        const qsizetype first = column * HomeFormat::eventsPerColumn;
        for (qsizetype index = first;
             index < std::min(first + HomeFormat::eventsPerColumn, sortedEvents.size()); ++index) {
            const HomeFormat::DatedEvent &dated = sortedEvents.at(index);
            // target is the event's slug when present, otherwise its id.
            events.append(QVariantMap{{QStringLiteral("event"), QVariant::fromValue(dated.event)},
                                      {QStringLiteral("tag"), HomeFormat::eventTag(dated.days, today)},
                                      {QStringLiteral("target"), dated.event.slug.value_or(dated.event.id)}});
        }
        columns.append({{QStringLiteral("width"), widths.at(column)}, {QStringLiteral("events"), events}});
    }
    return columns;
}

} // namespace HomeCards
