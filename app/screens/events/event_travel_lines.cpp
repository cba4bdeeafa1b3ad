/*
 * Shows the event's travel arrangements in QML: the ride lines built from the attendees, a section
 * for sleeping and couch hosts, and an action sheet for a tapped line. Every view is derived on
 * each read from the attendee list of the current EventAttendance, so it changes when that list
 * changes. Sheet rows and host cards turn into ride, host or removal requests sent through that
 * attendance, each followed by a snack bar and a reload of the attendees. m_inFlight holds one key
 * per running ride or host request, so a repeated tap does not send the same request twice.
 */
#include "screens/events/event_travel_lines.h"

#include "navigation/snack_bar_host.h"
#include "providers/event_attendance.h"

#include <QPointer>

namespace {

// Ride requests fall through to the car icon; sleep and couch requests share the bed icon.
QString rowIcon(RideActionType type)
{
    switch (type) {
    case RideActionType::RemoveRider:
        return QStringLiteral("remove");
    case RideActionType::RequestSleep:
    case RideActionType::RequestCouch:
        return QStringLiteral("bed");
    case RideActionType::Request:
        break;
    }
    return QStringLiteral("car");
}

} // namespace

EventTravelLinesState::EventTravelLinesState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{}

QString EventTravelLinesState::me() const
{
    return m_deps.me().trimmed();
}

const QList<EventAttendee> &EventTravelLinesState::attendees() const
{
    // The static empty list lets the method return a reference even while no attendance exists.
    static const QList<EventAttendee> none;
    const EventAttendance *attendance = m_deps.attendance();
    return attendance ? attendance->attendees() : none;
}

std::optional<EventAttendee> EventTravelLinesState::mine() const
{
    return TravelLines::find(attendees(), m_deps.me());
}

QVariantList EventTravelLinesState::lines() const
{
    QVariantList rows;
    for (const TravelLine &line : TravelLines::build(attendees())) {
        QVariantList avatars;
        // Only the first three members get an avatar; a line of five shows three.
        for (const EventAttendee &member : line.members.first(std::min<qsizetype>(3, line.members.size()))) {
            avatars.append(QVariantMap{{QStringLiteral("url"), member.avatarUrl.value_or(QString())},
                                       {QStringLiteral("name"), member.displayName}});
        }
        rows.append(QVariantMap{{QStringLiteral("title"), TravelLines::title(line)},
                                {QStringLiteral("subtitle"), TravelLines::subtitle(line)},
                                {QStringLiteral("avatars"), avatars}});
    }
    return rows;
}

QString EventTravelLinesState::guestHostKind() const
{
    const std::optional<EventAttendee> own = mine();
    // The result is empty when the user has no attendee entry or no host kind, and hostNote treats
    // that as not yet placed.
    return own ? own->guestHostKind.value_or(QString()).trimmed() : QString();
}

bool EventTravelLinesState::showSleepSection() const
{
    const std::optional<EventAttendee> own = mine();
    const EventAttendance *attendance = m_deps.attendance();
    // The section is hidden unless the user attends an event that is not past and has an own
    // entry; then it shows while the user looks for a sleep or couch spot, or is already placed.
    if (!attendance || !attendance->attending() || m_deps.past() || !own)
        return false;
    const QString mode = own->transportMode.value_or(QString());
    const QString kind = guestHostKind();
    return mode == QLatin1StringView("need_sleep") || mode == QLatin1StringView("need_couch") ||
           kind == QLatin1StringView("sleep") || kind == QLatin1StringView("couch");
}

QString EventTravelLinesState::hostNote() const
{
    const QString kind = guestHostKind();
    const bool sleep = kind == QLatin1StringView("sleep");
    if (!sleep && kind != QLatin1StringView("couch"))
        return {};
    // mine() is present here, because guestHostKind returns a non-empty kind only for an own
    // entry.
    const QString host = mine()->guestHostName.value_or(QString());
    const QString at = host.trimmed().isEmpty() ? QString() : QStringLiteral(" bei ") + host;
    // With kind "couch" and no host name this gives "Saufcouch bereits erhalten. Pennplatz-Gesuch
    // ist deaktiviert."
    return sleep ? QStringLiteral("Pennplatz bereits erhalten") + at +
                       QStringLiteral(". Saufcouch-Gesuch ist deaktiviert.")
                 : QStringLiteral("Saufcouch bereits erhalten") + at +
                       QStringLiteral(". Pennplatz-Gesuch ist deaktiviert.");
}

QList<EventAttendee> EventTravelLinesState::hostCandidates() const
{
    QList<EventAttendee> candidates;
    const QString own = me();
    for (const EventAttendee &attendee : attendees()) {
        // Only local attendees other than the user, with at least one free sleep or couch spot,
        // can host; hosts() and requestHostFromSection both index this same list.
        if (attendee.transportMode == QStringLiteral("local") && attendee.id != own &&
            (attendee.freeSleepSpots() >= 1 || attendee.freeCouchSpots() >= 1))
            candidates.append(attendee);
    }
    return candidates;
}

QVariantList EventTravelLinesState::hosts() const
{
    const std::optional<EventAttendee> own = mine();
    const QString mode = own ? own->transportMode.value_or(QString()) : QString();
    // Once the user is placed, every button is off; otherwise a card shows a button only for the
    // kind the user is looking for, and only while that host has a free spot of that kind.
    const bool placed = !hostNote().isEmpty();
    QVariantList cards;
    for (const EventAttendee &host : hostCandidates()) {
        cards.append(QVariantMap{
            {QStringLiteral("name"), host.displayName},
            {QStringLiteral("freeText"), QStringLiteral("Schlafplätze frei: %1 • Saufcouch frei: %2")
                                             .arg(host.freeSleepSpots())
                                             .arg(host.freeCouchSpots())},
            {QStringLiteral("sleepButton"),
             !placed && mode == QLatin1StringView("need_sleep") && host.freeSleepSpots() > 0},
            {QStringLiteral("couchButton"),
             !placed && mode == QLatin1StringView("need_couch") && host.freeCouchSpots() > 0}});
    }
    return cards;
}

bool EventTravelLinesState::showNoHosts() const
{
    // The "no hosts" hint appears only while the user is not placed and nobody can host.
    return hostNote().isEmpty() && hostCandidates().isEmpty();
}

QVariantList EventTravelLinesState::sheetRows() const
{
    QVariantList rows;
    for (const SheetRow &row : m_sheet) {
        rows.append(QVariantMap{{QStringLiteral("label"), row.action.label},
                                {QStringLiteral("icon"), rowIcon(row.action.type)}});
    }
    return rows;
}

void EventTravelLinesState::tapLine(int index)
{
    const QList<TravelLine> lines = TravelLines::build(attendees());
    if (index < 0 || index >= lines.size())
        return;
    const TravelLine &line = lines.at(index);
    QList<SheetRow> rows;
    // A one-member line offers the actions TravelLines::actions gives for its attendee. A longer
    // line offers its lead, and only when that lead is the user, one removal row for each rider
    // after the lead. Any other tap builds no rows, and openSheet then opens nothing.
    if (line.members.size() == 1) {
        const EventAttendee &attendee = line.lead();
        for (const RideAction &action : TravelLines::actions(attendees(), me(), attendee))
            rows.append({action, attendee.displayName});
    } else if (!me().isEmpty() && line.lead().id == me()) {
        for (const EventAttendee &rider : line.members.mid(1)) {
            rows.append(
                {{rider.displayName + QStringLiteral(" absagen"), rider.id, RideActionType::RemoveRider},
                 rider.displayName});
        }
    }
    openSheet(std::move(rows));
}

void EventTravelLinesState::openSheet(QList<SheetRow> rows)
{
    if (rows.isEmpty())
        return;
    m_sheet = std::move(rows);
    emit sheetChanged();
}

void EventTravelLinesState::closeSheet()
{
    if (m_sheet.isEmpty())
        return;
    m_sheet.clear();
    emit sheetChanged();
}

void EventTravelLinesState::chooseSheetRow(int index)
{
    if (index < 0 || index >= m_sheet.size())
        return;
    // The row is copied before closeSheet clears m_sheet.
    const SheetRow row = m_sheet.at(index);
    closeSheet();
    switch (row.action.type) {
    case RideActionType::Request:
        requestRide(row.action.targetUserId);
        break;
    case RideActionType::RemoveRider:
        removeRider(row.action.targetUserId, row.targetName);
        break;
    case RideActionType::RequestSleep:
        requestHost(row.action.targetUserId, QStringLiteral("sleep"));
        break;
    case RideActionType::RequestCouch:
        requestHost(row.action.targetUserId, QStringLiteral("couch"));
        break;
    }
}

void EventTravelLinesState::requestHostFromSection(int index, const QString &kind)
{
    const QList<EventAttendee> candidates = hostCandidates();
    const EventAttendance *attendance = m_deps.attendance();
    // Taps are dropped while the attendance reports busy, or when the index lies outside the
    // candidate list.
    if ((attendance && attendance->busy()) || index < 0 || index >= candidates.size())
        return;
    requestHost(candidates.at(index).id, kind);
}

QCoro::Task<> EventTravelLinesState::requestRide(QString targetUserId)
{
    const std::optional<Event> event = m_deps.event();
    QPointer<EventAttendance> attendance = m_deps.attendance();
    // The key joins kind and target: "ride <id>" here, "sleep <id>" or "couch <id>" in
    // requestHost. The same request cannot run twice at once, while different requests to the same
    // person can.
    const QString key = QStringLiteral("ride ") + targetUserId;
    if (!event || !attendance || !attendance->hasSession() || m_inFlight.contains(key))
        co_return;
    QPointer<EventTravelLinesState> self(this);
    m_inFlight.insert(key);
    TravelRequest request{.targetUserId = targetUserId, .event = *event};
    const ApiResult<bool> result = co_await attendance->requestRide(std::move(request));
    if (!self)
        co_return;
    // The key is freed on failure as well, so the user can try again after the error.
    m_inFlight.remove(key);
    if (!result.ok()) {
        m_deps.snackBars.show(result.error(), true);
        co_return;
    }
    m_deps.snackBars.show(QStringLiteral("Anfrage im Mitfahr-Chat gesendet"));
    // attendance is checked again because it may have been destroyed during the request.
    if (attendance)
        co_await attendance->loadAttendees();
}

QCoro::Task<> EventTravelLinesState::requestHost(QString targetUserId, QString hostKind)
{
    const std::optional<Event> event = m_deps.event();
    QPointer<EventAttendance> attendance = m_deps.attendance();
    const QString key = hostKind + QLatin1Char(' ') + targetUserId;
    if (!event || !attendance || !attendance->hasSession() || m_inFlight.contains(key))
        co_return;
    QPointer<EventTravelLinesState> self(this);
    m_inFlight.insert(key);
    TravelRequest request{.targetUserId = targetUserId, .hostKind = hostKind, .event = *event};
    const ApiResult<bool> result = co_await attendance->requestHost(std::move(request));
    if (!self)
        co_return;
    m_inFlight.remove(key);
    if (!result.ok()) {
        m_deps.snackBars.show(result.error(), true);
        co_return;
    }
    const QString place =
        hostKind == QLatin1StringView("sleep") ? QStringLiteral("Schlafplatz") : QStringLiteral("Saufcouch");
    m_deps.snackBars.show(QStringLiteral("Anfrage für ") + place + QStringLiteral(" gesendet"));
    if (attendance)
        co_await attendance->loadAttendees();
}

QCoro::Task<> EventTravelLinesState::removeRider(QString riderUserId, QString riderName)
{
    const std::optional<Event> event = m_deps.event();
    QPointer<EventAttendance> attendance = m_deps.attendance();
    // Removal keeps no in-flight key, so a second tap while one removal is running sends another
    // request.
    if (!event || !attendance || !attendance->hasSession())
        co_return;
    QPointer<EventTravelLinesState> self(this);
    const ApiResult<bool> result = co_await attendance->removeRider(riderUserId);
    if (!self)
        co_return;
    if (!result.ok()) {
        m_deps.snackBars.show(result.error(), true);
        co_return;
    }
    m_deps.snackBars.show(riderName + QStringLiteral(" wurde aus der Fahrgemeinschaft entfernt"));
    if (!attendance)
        co_return;
    // After the attendees reload, the ride chat is reloaded with the event's title, but only if
    // both objects still exist.
    co_await attendance->loadAttendees();
    if (self && attendance)
        co_await attendance->loadRideChat(event->title);
}
