#include "screens/events/event_travel_lines.h"

#include "navigation/snack_bar_host.h"
#include "screens/events/event_detail_screen.h"
#include "utils/json_fields.h"
#include "utils/ordered_json.h"

#include <QPointer>

namespace {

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

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// A ride or host request: the target, the host kind of a host request, then the event's fields as
// the request cards show them; the flyer as the event holds it, not the full address.
QByteArray requestBody(const QString &targetUserId, const std::optional<QString> &hostKind,
                       const Event &event)
{
    OrderedJsonMembers body{{QStringLiteral("targetUserId"), targetUserId}};
    if (hostKind)
        body.append({QStringLiteral("hostKind"), *hostKind});
    body.append({{QStringLiteral("eventTitle"), event.title},
                 {QStringLiteral("eventSlug"), textOrNull(event.slug)},
                 {QStringLiteral("eventFlyerUrl"), textOrNull(event.flyerPath)},
                 {QStringLiteral("eventDate"),
                  event.date ? QJsonValue(event.date->toIsoText()) : QJsonValue(QJsonValue::Null)},
                 {QStringLiteral("locationName"), textOrNull(event.locationName)},
                 {QStringLiteral("locationCity"), textOrNull(event.locationCity)}});
    return orderedJsonObject(body);
}

} // namespace

EventTravelLinesState::EventTravelLinesState(EventDetailScreenState &page, const AppServer &server,
                                             SnackBarHost &snackBars)
    : QObject(&page), m_page(page), m_api(server), m_snackBars(snackBars)
{
    connect(&page, &EventDetailScreenState::attendeesChanged, this, &EventTravelLinesState::changed);
    connect(&page, &EventDetailScreenState::attendanceChanged, this, &EventTravelLinesState::changed);
    connect(&page, &EventDetailScreenState::eventChanged, this, &EventTravelLinesState::changed);
}

QString EventTravelLinesState::me() const
{
    return m_page.myUserId().value_or(QString()).trimmed();
}

std::optional<EventAttendee> EventTravelLinesState::mine() const
{
    return m_page.myAttendee();
}

QVariantList EventTravelLinesState::lines() const
{
    QVariantList rows;
    for (const TravelLine &line : TravelLines::build(m_page.attendees())) {
        QVariantList avatars;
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
    return own ? own->guestHostKind.value_or(QString()).trimmed() : QString();
}

bool EventTravelLinesState::showSleepSection() const
{
    const std::optional<EventAttendee> own = mine();
    if (!m_page.attending() || m_page.past() || !own)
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
    const QString host = mine()->guestHostName.value_or(QString());
    const QString at = host.trimmed().isEmpty() ? QString() : QStringLiteral(" bei ") + host;
    return sleep ? QStringLiteral("Pennplatz bereits erhalten") + at +
                       QStringLiteral(". Saufcouch-Gesuch ist deaktiviert.")
                 : QStringLiteral("Saufcouch bereits erhalten") + at +
                       QStringLiteral(". Pennplatz-Gesuch ist deaktiviert.");
}

QList<EventAttendee> EventTravelLinesState::hostCandidates() const
{
    QList<EventAttendee> candidates;
    const QString own = me();
    for (const EventAttendee &attendee : m_page.attendees()) {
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
    const QList<TravelLine> lines = TravelLines::build(m_page.attendees());
    if (index < 0 || index >= lines.size())
        return;
    const TravelLine &line = lines.at(index);
    QList<SheetRow> rows;
    if (line.members.size() == 1) {
        const EventAttendee &attendee = line.lead();
        for (const RideAction &action : TravelLines::actions(m_page.attendees(), me(), attendee))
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
    if (m_page.busy() || index < 0 || index >= candidates.size())
        return;
    requestHost(candidates.at(index).id, kind);
}

QCoro::Task<> EventTravelLinesState::requestRide(QString targetUserId)
{
    const std::optional<Event> event = m_page.event();
    const QString key = QStringLiteral("ride ") + targetUserId;
    if (!event || !m_api.hasSession() || m_inFlight.contains(key))
        co_return;
    QPointer<EventTravelLinesState> self(this);
    m_inFlight.insert(key);
    const QByteArray body = requestBody(targetUserId, std::nullopt, *event);
    const ApiResult<QJsonObject> result = co_await m_api.requestRide(event->id, body);
    if (!self)
        co_return;
    m_inFlight.remove(key);
    if (!result.ok()) {
        m_snackBars.show(result.error(), true);
        co_return;
    }
    m_snackBars.show(QStringLiteral("Anfrage im Mitfahr-Chat gesendet"));
    co_await m_page.loadAttendees(event->id);
}

QCoro::Task<> EventTravelLinesState::requestHost(QString targetUserId, QString hostKind)
{
    const std::optional<Event> event = m_page.event();
    const QString key = hostKind + QLatin1Char(' ') + targetUserId;
    if (!event || !m_api.hasSession() || m_inFlight.contains(key))
        co_return;
    QPointer<EventTravelLinesState> self(this);
    m_inFlight.insert(key);
    const QByteArray body = requestBody(targetUserId, hostKind, *event);
    const ApiResult<QJsonObject> result = co_await m_api.requestHost(event->id, body);
    if (!self)
        co_return;
    m_inFlight.remove(key);
    if (!result.ok()) {
        m_snackBars.show(result.error(), true);
        co_return;
    }
    const QString place =
        hostKind == QLatin1StringView("sleep") ? QStringLiteral("Schlafplatz") : QStringLiteral("Saufcouch");
    m_snackBars.show(QStringLiteral("Anfrage für ") + place + QStringLiteral(" gesendet"));
    co_await m_page.loadAttendees(event->id);
}

QCoro::Task<> EventTravelLinesState::removeRider(QString riderUserId, QString riderName)
{
    const std::optional<Event> event = m_page.event();
    if (!event || !m_api.hasSession())
        co_return;
    QPointer<EventTravelLinesState> self(this);
    const OrderedJsonMembers body{{QStringLiteral("riderUserId"), riderUserId}};
    const ApiResult<QJsonObject> result = co_await m_api.removeRider(event->id, orderedJsonObject(body));
    if (!self)
        co_return;
    if (!result.ok()) {
        m_snackBars.show(result.error(), true);
        co_return;
    }
    m_snackBars.show(riderName + QStringLiteral(" wurde aus der Fahrgemeinschaft entfernt"));
    co_await m_page.loadAttendees(event->id);
    if (!self)
        co_return;
    co_await m_page.loadRideChat(event->id, event->title);
}
