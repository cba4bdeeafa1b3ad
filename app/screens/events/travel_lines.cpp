/*
 * Builds the attendee list's rows, their titles and subtitles, and the ride actions from the
 * attendee list alone. build first makes a row for each car driver whose id some attendee names as
 * rideDriverUserId. Then it pairs a leftover ride_with attendee with a driver not yet shown, and
 * puts everyone else in a row of their own. title joins the row's names, and subtitle describes a
 * lone member's travel through transportLabel. actions compares the user's own entry with another
 * attendee to offer ride, sleep and couch requests.
 */
#include "screens/events/travel_lines.h"

#include "models/transport_mode.h"

#include <QHash>
#include <QSet>

namespace {

QString modeOf(const EventAttendee &attendee)
{
    // A missing mode reads as empty, which matches none of the mode names compared below.
    return attendee.transportMode.value_or(QString());
}

bool drives(const EventAttendee &attendee)
{
    return modeOf(attendee) == QLatin1StringView("car");
}

QStringList nonBlank(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        // Names of only spaces are dropped, but the names kept are not trimmed.
        if (!name.trimmed().isEmpty())
            kept.append(name);
    }
    return kept;
}

// "<text> ab <place>" with a place, else the text alone.
QString withPlace(const QString &text, const std::optional<QString> &place)
{
    return place && !place->isEmpty() ? text + QStringLiteral(" ab ") + *place : text;
}

QString carLabel(const EventAttendee &attendee)
{
    QString label = QStringLiteral("Mit eigenem Auto");
    const QString start = attendee.startPointText().value_or(QString()).trimmed();
    if (!start.isEmpty())
        label += QStringLiteral(" ab ") + start;
    // Seats available wins over seats free. With neither count, or a count below 1, the label says
    // 0, e.g. -2 gives "(0 freie Plätze)".
    const qint64 free = attendee.carSeatsAvailable.value_or(attendee.carSeatsFree.value_or(0));
    label += QStringLiteral(" (%1 freie Plätze)").arg(free >= 1 ? free : 0);
    const QStringList riders = nonBlank(attendee.rideRiderNames);
    if (!riders.isEmpty())
        label += QStringLiteral(" | Vergeben an: ") + riders.join(QStringLiteral(", "));
    return label;
}

QString localLabel(const EventAttendee &attendee)
{
    QString label = QStringLiteral("Wohnt vor Ort (Schlafplätze: %1, Saufcouch: %2)")
                        .arg(attendee.freeSleepSpots())
                        .arg(attendee.freeCouchSpots());
    // Each guest part is added only when it has a name, so with no guests the label ends after the
    // counts.
    QStringList guests;
    const QStringList sleeping = nonBlank(attendee.hostSleepGuestNames);
    if (!sleeping.isEmpty())
        guests.append(QStringLiteral("Schlafgäste: ") + sleeping.join(QStringLiteral(", ")));
    const QStringList couch = nonBlank(attendee.hostCouchGuestNames);
    if (!couch.isEmpty())
        guests.append(QStringLiteral("Saufcouch-Gäste: ") + couch.join(QStringLiteral(", ")));
    if (!guests.isEmpty())
        label += QStringLiteral(" | ") + guests.join(QStringLiteral(" | "));
    return label;
}

} // namespace

namespace TravelLines {

QList<TravelLine> build(const QList<EventAttendee> &attendees)
{
    // The lookup lets a ride_with attendee be paired with a driver who has no row yet. With
    // duplicate ids the later entry wins.
    QHash<QString, EventAttendee> byId;
    for (const EventAttendee &attendee : attendees)
        byId.insert(attendee.id, attendee);
    QSet<QString> used;
    QList<TravelLine> lines;
    for (const EventAttendee &driver : attendees) {
        if (!drives(driver))
            continue;
        TravelLine line{{driver}, TransportMode::listEmojiOf(driver.transportMode)};
        for (const EventAttendee &rider : attendees) {
            // rideDriverUserId is optional, so this matches only when it holds exactly the
            // driver's id.
            if (rider.rideDriverUserId == driver.id)
                line.members.append(rider);
        }
        // A driver no one rides with is not marked used and gets a row of their own in the second
        // pass.
        if (line.members.size() == 1)
            continue;
        for (const EventAttendee &member : std::as_const(line.members))
            used.insert(member.id);
        lines.append(std::move(line));
    }
    for (const EventAttendee &attendee : attendees) {
        if (used.contains(attendee.id))
            continue;
        const QString driverId = attendee.rideDriverUserId.value_or(QString());
        // Pairing depends on list order. With [B ride_with A, A train], B's row is A • B and A
        // gets no row of its own. With A listed first, A is already used, so B stands alone.
        if (modeOf(attendee) == QLatin1StringView("ride_with") && !driverId.isEmpty() &&
            byId.contains(driverId) && !used.contains(driverId)) {
            const EventAttendee &driver = byId[driverId];
            lines.append({{driver, attendee}, TransportMode::listEmojiOf(driver.transportMode)});
            used.insert(driverId);
        } else {
            lines.append({{attendee}, TransportMode::listEmojiOf(attendee.transportMode)});
        }
        used.insert(attendee.id);
    }
    return lines;
}

QString title(const TravelLine &line)
{
    // Rows from build always have a member, so the fallback applies only to an empty row.
    if (line.members.isEmpty())
        return QStringLiteral("Anreise");
    QStringList names;
    for (const EventAttendee &member : line.members)
        names.append(member.displayName);
    // For example, the emoji, then "A • B" for a driver and one rider.
    return line.emoji + QLatin1Char(' ') + names.join(QStringLiteral(" • "));
}

QString subtitle(const TravelLine &line)
{
    // Any row of two or more reads as a shared journey, whatever the members' own modes.
    if (line.members.size() > 1)
        return QStringLiteral("Gemeinsame Anreise");
    if (line.members.isEmpty())
        return {};
    // A lone member whose mode is outside the table gets the fallback text.
    return transportLabel(line.lead()).value_or(QStringLiteral("Anreise noch nicht angegeben"));
}

std::optional<QString> transportLabel(const EventAttendee &attendee)
{
    const QString mode = modeOf(attendee);
    if (mode == QLatin1StringView("none"))
        return QStringLiteral("Keine Angabe");
    if (mode == QLatin1StringView("car"))
        return carLabel(attendee);
    if (mode == QLatin1StringView("train")) {
        const QString station = attendee.trainStationName.value_or(QString());
        // The station is shown only when it is set and not empty.
        return station.isEmpty() ? QStringLiteral("Mit dem Zug")
                                 : QStringLiteral("Mit dem Zug (%1)").arg(station);
    }
    if (mode == QLatin1StringView("ride_with")) {
        const QString driver = attendee.rideDriverDisplayName.value_or(QString());
        return driver.isEmpty() ? QStringLiteral("Ich werde mitgenommen")
                                : QStringLiteral("Ich werde mitgenommen von ") + driver;
    }
    if (mode == QLatin1StringView("need_ride"))
        return withPlace(QStringLiteral("Braucht Mitfahrgelegenheit"), attendee.pickupStationName);
    if (mode == QLatin1StringView("need_sleep"))
        return withPlace(QStringLiteral("Sucht Pennplatz"), attendee.pickupStationName);
    if (mode == QLatin1StringView("need_couch"))
        return withPlace(QStringLiteral("Sucht Saufcouch"), attendee.pickupStationName);
    if (mode == QLatin1StringView("local"))
        return localLabel(attendee);
    return std::nullopt;
}

std::optional<EventAttendee> find(const QList<EventAttendee> &attendees, const QString &userId)
{
    // Spaces around the given id are ignored, but attendee ids are compared exactly as stored.
    const QString id = userId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    for (const EventAttendee &attendee : attendees) {
        if (attendee.id == id)
            return attendee;
    }
    return std::nullopt;
}

QList<RideAction> actions(const QList<EventAttendee> &attendees, const QString &me,
                          const EventAttendee &attendee)
{
    const std::optional<EventAttendee> mine = find(attendees, me);
    // There are no actions without an own entry, nor on the own entry.
    if (!mine || attendee.id == mine->id)
        return {};
    const bool iDrive = drives(*mine);
    const bool theyDrive = drives(attendee);
    const QString name = attendee.displayName;
    QList<RideAction> list;
    // Offering a ride needs the user's own car with seats left. Only carSeatsAvailable is read
    // here, and a missing count counts as none.
    if (iDrive && !theyDrive && mine->carSeatsAvailable.value_or(0) > 0)
        list.append({name + QStringLiteral(" mitnehmen"), attendee.id, RideActionType::Request});
    if (theyDrive && !iDrive && attendee.carSeatsAvailable.value_or(0) > 0)
        list.append({QStringLiteral("Bei ") + name + QStringLiteral(" mitfahren"), attendee.id,
                     RideActionType::Request});
    // Only a user who drives can drop a rider who names them as driver, whatever that rider's
    // mode.
    if (iDrive && attendee.rideDriverUserId == mine->id)
        list.append({name + QStringLiteral(" absagen"), attendee.id, RideActionType::RemoveRider});
    // Sleep and couch requests depend only on the other attendee being local with free spots, not
    // on the user's own mode.
    if (modeOf(attendee) == QLatin1StringView("local")) {
        if (attendee.freeSleepSpots() > 0)
            list.append({QStringLiteral("Schlafplatz bei ") + name + QStringLiteral(" anfragen"), attendee.id,
                         RideActionType::RequestSleep});
        if (attendee.freeCouchSpots() > 0)
            list.append({QStringLiteral("Saufcouch bei ") + name + QStringLiteral(" anfragen"), attendee.id,
                         RideActionType::RequestCouch});
    }
    return list;
}

} // namespace TravelLines
