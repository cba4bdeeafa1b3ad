/*
 * Keeps one event's attendance for its page: the user's RSVP, the participant count, the attendee
 * list and the ride chat, each loaded from the events API. Every accepted RSVP answer goes through
 * take, which updates the local state and then reports it to the app-wide RSVP holder and the
 * count caches, so other pages agree. Requests are guarded by QPointer because the object may go
 * while they are pending; rsvp alone still reports its answer when the page has gone.
 */
#include "providers/event_attendance.h"

#include "providers/app_providers.h"
#include "providers/event_rsvp_counts.h"
#include "providers/home_event_counts.h"
#include "providers/provider_container.h"
#include "providers/rsvp_notifier.h"

#include <QDebug>

EventAttendance::EventAttendance(Dependencies dependencies, QString eventId, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_eventId(std::move(eventId))
{}

// The app-wide holders are weak pointers: one that could not be provided, or has gone since, is
// skipped.
void EventAttendance::report(const Dependencies &deps, const QString &eventId, const RsvpAnswer &answer)
{
    if (deps.rsvp)
        deps.rsvp->setRsvp(eventId, answer.attending);
    for (const QPointer<EventRsvpCounts> &counts : deps.counts) {
        if (counts)
            counts->put(eventId, answer.participantCount);
    }
}

void EventAttendance::take(const RsvpAnswer &answer)
{
    m_attending = answer.attending;
    m_eventChatId = answer.eventChatId;
    m_participantCount = answer.participantCount;
    emit attendanceChanged();
    report(m_deps, m_eventId, answer);
}

void EventAttendance::setBusy(bool busy)
{
    m_busy = busy;
    emit attendanceChanged();
}

// False when the page went or the request failed; a status saying the user does not attend also
// drops any ride chat.
QCoro::Task<bool> EventAttendance::loadStatus(std::optional<QString> flyer)
{
    QPointer<EventAttendance> self(this);
    const ApiResult<RsvpAnswer> result = co_await m_deps.api.rsvpStatus(m_eventId, flyer, loadTimeout);
    if (!self || !result.ok())
        co_return false;
    take(result.value());
    if (!m_attending)
        clearRideChat();
    co_return true;
}

QCoro::Task<> EventAttendance::loadAttendees()
{
    // Without a session the list is emptied instead of requested.
    if (!hasSession()) {
        m_attendees.clear();
        emit attendeesChanged();
        co_return;
    }
    QPointer<EventAttendance> self(this);
    ApiResult<QList<EventAttendee>> result = co_await m_deps.api.attendees(m_eventId, loadTimeout);
    if (!self)
        co_return;
    // A failure keeps the list as it was; only a non-empty error is logged.
    if (!result.ok()) {
        if (!result.error().isEmpty())
            qDebug().noquote() << "[EventAttendance] attendees failed:" << result.error();
        co_return;
    }
    m_attendees = std::move(result.value());
    emit attendeesChanged();
}

QCoro::Task<> EventAttendance::loadRideChat(QString eventTitle)
{
    if (!hasSession()) {
        clearRideChat();
        co_return;
    }
    QPointer<EventAttendance> self(this);
    const ApiResult<std::optional<RideChat>> result =
        co_await m_deps.api.rideChat(m_eventId, eventTitle, loadTimeout);
    if (!self)
        co_return;
    // A failed request clears the ride chat just like an answer without one.
    m_rideChat = result.ok() ? result.value() : std::nullopt;
    emit rideChatChanged();
}

void EventAttendance::clearRideChat()
{
    m_rideChat.reset();
    emit rideChatChanged();
}

QCoro::Task<ApiResult<RsvpAnswer>> EventAttendance::rsvp(RsvpRequest request)
{
    QPointer<EventAttendance> self(this);
    // A copy: the answer reaches the app-wide holders after this one has gone, too.
    const Dependencies deps = m_deps;
    const QString eventId = m_eventId;
    setBusy(true);
    const ApiResult<RsvpAnswer> result = co_await deps.api.rsvp(std::move(request), rsvpTimeout);
    // The page went while waiting: the app-wide holders still get the accepted answer, but nothing
    // of this object is touched.
    if (!self) {
        if (result.ok())
            report(deps, eventId, result.value());
        co_return result;
    }
    if (result.ok()) {
        take(result.value());
        // Reloads the attendee list without awaiting it, so busy clears straight after.
        loadAttendees();
    }
    setBusy(false);
    co_return result;
}

QCoro::Task<ApiResult<bool>> EventAttendance::updateTransport(RsvpTransportPayload plan)
{
    QPointer<EventAttendance> self(this);
    setBusy(true);
    const ApiResult<bool> result =
        co_await m_deps.api.updateTransport(m_eventId, std::move(plan), updateTransportTimeout);
    // Busy is cleared only while the object exists; the result is returned either way.
    if (self)
        setBusy(false);
    co_return result;
}

QCoro::Task<ApiResult<bool>> EventAttendance::requestRide(TravelRequest request)
{
    return m_deps.api.requestRide(m_eventId, std::move(request));
}

QCoro::Task<ApiResult<bool>> EventAttendance::requestHost(TravelRequest request)
{
    return m_deps.api.requestHost(m_eventId, std::move(request));
}

QCoro::Task<ApiResult<bool>> EventAttendance::removeRider(QString riderUserId)
{
    return m_deps.api.removeRider(m_eventId, std::move(riderUserId));
}

namespace {

// Gives a null pointer when the container cannot provide the holder, so attendance still works
// without it.
template <typename T> QPointer<T> keptHolder(ProviderContainer &container, const Provider<T> &provider)
{
    const ApiResult<T *> holder = container.read(provider);
    return holder.ok() ? holder.value() : nullptr;
}

} // namespace

const ProviderFamily<EventAttendance, QString> eventAttendanceProvider{
    "eventAttendanceProvider", false,
    [](ProviderContainer &container, const QString &eventId) -> std::unique_ptr<EventAttendance> {
        const ApiResult<EventsApi *> api = container.read(eventsApiProvider);
        // Without the events API no member is made and the factory returns null.
        if (!api.ok())
            return nullptr;
        return std::make_unique<EventAttendance>(
            EventAttendance::Dependencies{.api = *api.value(),
                                          .rsvp = keptHolder(container, rsvpProvider),
                                          .counts = {keptHolder(container, rsvpCountsProvider),
                                                     keptHolder(container, homeEventCountCacheProvider)}},
            eventId);
    }};
