#pragma once

#include "models/event_attendee.h"

#include <QList>
#include <QString>

#include <optional>

// One row of the attendee list: a driver with the riders, or one attendee; the lead first.
struct TravelLine
{
    QList<EventAttendee> members;
    QString emoji;

    const EventAttendee &lead() const { return members.constFirst(); }
};

enum class RideActionType { Request, RemoveRider, RequestSleep, RequestCouch };

// One action the user can take on another attendee.
struct RideAction
{
    QString label;
    QString targetUserId;
    RideActionType type = RideActionType::Request;

    bool operator==(const RideAction &) const = default;
};

// The attendee list's rows, their texts and what the user can do from them; computed from the
// attendees each time, nothing kept.
namespace TravelLines {

// Drivers with riders first, then everyone else, both in list order.
QList<TravelLine> build(const QList<EventAttendee> &attendees);
QString title(const TravelLine &line);
// The grey line under the title.
QString subtitle(const TravelLine &line);
// How the attendee travels; none for a mode outside the table or none.
std::optional<QString> transportLabel(const EventAttendee &attendee);
// What the user `me` can do with `attendee`, in the order offered.
QList<RideAction> actions(const QList<EventAttendee> &attendees, const QString &me,
                          const EventAttendee &attendee);
// The user's own entry; none for an empty id.
std::optional<EventAttendee> find(const QList<EventAttendee> &attendees, const QString &userId);

} // namespace TravelLines
