/*
 * Keeps the attendee count of each event and fetches missing ones from the server, sharing one
 * request per event among every caller that asks meanwhile. A count waits in `m_counts` once
 * delivered, and `put` overwrites it with a count from an RSVP answer; `fetch` reads the token and
 * user id each time it is called.
 */
#include "providers/event_rsvp_counts.h"

#include "api/app_server.h"
#include "api/events_api.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"

#include <QCoroFuture>

EventRsvpCounts::EventRsvpCounts(const AppServer &server, QPointer<Preferences> preferences, QObject *parent)
    : QObject(parent), m_server(server), m_preferences(std::move(preferences))
{}

void EventRsvpCounts::load(const QString &eventId)
{
    // The task is started and its result dropped; the count arrives through `countsChanged`.
    count(eventId);
}

QCoro::Task<int> EventRsvpCounts::count(QString eventId)
{
    if (const auto kept = m_counts.constFind(eventId); kept != m_counts.constEnd())
        co_return kept->toInt();
    // Another call is already fetching this event: wait on its shared `Fetch` rather than send a
    // second request.
    if (const std::shared_ptr<Fetch> running = m_fetches.value(eventId)) {
        // Finished also when the asking run is dropped unanswered: the promise cancels then.
        const QFuture<void> settled = running->done.future();
        co_await settled;
        // The fetch finished without a count, so the waiter reads 0 like the caller that started
        // it.
        co_return running->count.value_or(0);
    }
    // Guards the members after the await, since this object may be destroyed while the request
    // runs; `running` is shared, so waiters can still read it.
    QPointer<EventRsvpCounts> self(this);
    const auto running = std::make_shared<Fetch>();
    running->done.start();
    m_fetches.insert(eventId, running);
    const std::optional<int> fetched = co_await fetch(eventId);
    // Set before `finish`, so every waiter woken below reads the answer.
    running->count = fetched;
    if (self) {
        // Removed before `finish`: a later call then finds the kept count or, after a failure,
        // starts a new fetch.
        m_fetches.remove(eventId);
        if (fetched) {
            m_counts.insert(eventId, *fetched);
            emit countsChanged();
        }
    }
    running->done.finish();
    co_return fetched.value_or(0);
}

void EventRsvpCounts::put(const QString &eventId, int count)
{
    // A missing id gives an invalid QVariant, which never equals a count, so the first count is
    // always stored; with 5 kept, put(5) emits nothing and put(6) emits both signals.
    if (m_counts.value(eventId) == QVariant(count))
        return;
    m_counts.insert(eventId, count);
    emit countsChanged();
    emit countReplaced(eventId);
}

QCoro::Task<std::optional<int>> EventRsvpCounts::fetch(QString eventId) const
{
    // An empty token when none is stored, and an empty user id when the preferences are gone.
    const QString token = m_server.token().value_or(QString());
    const QString userId =
        m_preferences
            ? m_preferences->getString(QString::fromLatin1(SessionKeys::userId)).value_or(QString()).trimmed()
            : QString();
    const EventsApi api(m_server);
    const ApiResult<int> answer = co_await api.rsvpCount(eventId, userId, token, timeout);
    co_return answer.ok() ? std::optional<int>(answer.value()) : std::nullopt;
}
