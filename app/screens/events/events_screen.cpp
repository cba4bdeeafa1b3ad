/*
 * Drives the events list. Two provider holders feed upcoming events from today and the bands. Each
 * change of theirs, of the search text or of the loaded past events rebuilds the rows through
 * `eventsListRows` into `m_rows`. Past events are fetched backwards in day windows from a cursor
 * that starts a day before now, and each load puts its older events, sorted by date, before those
 * already loaded.
 */
#include "screens/events/events_screen.h"

#include "api/api_client.h"
#include "navigation/app_locations.h"
#include "navigation/events_split_context.h"
#include "navigation/router.h"
#include "platform/preferences.h"
#include "providers/app_providers.h"
#include "providers/provider_container.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 secondsPerDay = 24 * 3600;

QString dayText(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

// Events without a date count as the earliest.
qint64 sortMoment(const Event &event)
{
    return event.date ? event.date->moment().toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// A holder in error shows nothing even if it still has a value, and one without a value yet shows
// nothing too.
template <typename T> QList<T> shownValue(const AsyncValue<QList<T>> &holder)
{
    if (holder.error() || !holder.value())
        return {};
    return *holder.value();
}

} // namespace

EventsScreenState::EventsScreenState(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    // Falls back to the system clock, so `m_deps.clock` is callable everywhere below.
    if (!m_deps.clock)
        m_deps.clock = &QDateTime::currentDateTime;
    const QDateTime now = m_deps.clock().toLocalTime();
    // Past loading starts a day before now, leaving today to the upcoming holder.
    m_pastCursor = now.addSecs(-secondsPerDay);
    if (m_deps.preferences)
        m_showPast = m_deps.preferences->getBool(QStringLiteral("show_past_events")).value_or(false);

    m_upcoming = m_deps.providers.watch(eventsProvider, EventsFilter{dayText(now)});
    m_bands = m_deps.providers.watch(bandsProvider, QString());
    // One callback for both holders: the loading and failed properties are re-read, then the rows
    // rebuilt.
    const auto changed = [this] {
        emit holdersChanged();
        rebuild();
    };
    m_upcomingListening = m_upcoming->listen(changed);
    m_bandsListening = m_bands->listen(changed);
    rebuild();
}

bool EventsScreenState::loading() const
{
    return m_upcoming->loading() || m_bands->loading();
}

bool EventsScreenState::failed() const
{
    // The error view needs both holders to fail; with one failed, the other's rows still show.
    return !loading() && m_upcoming->error() && m_bands->error();
}

void EventsScreenState::setSearchText(const QString &text)
{
    if (text == m_query)
        return;
    m_query = text;
    emit queryChanged();
    rebuild();
}

void EventsScreenState::clearSearch()
{
    setSearchText(QString());
    emit searchCleared();
}

void EventsScreenState::retry()
{
    m_upcoming->invalidate();
    m_bands->invalidate();
}

void EventsScreenState::scrollCheck(double distanceFromTop)
{
    if (m_showPast && distanceFromTop < pastLoadDistance && !m_loadingPast && m_hasMorePast)
        runLoadPast();
}

void EventsScreenState::openRow(int row)
{
    // Out-of-range rows and rows of other kinds (headers, hint, empty note, end space) do nothing.
    if (row < 0 || row >= m_rows.rowCount())
        return;
    const EventsListRow &entry = m_rows.rows().at(row);
    if (entry.kind == EventsListRow::Kind::Event) {
        const QString slugOrId = entry.event.slugOrId();
        // Inside the desktop split the event opens beside the list; otherwise the router navigates
        // to it.
        if (m_deps.split)
            m_deps.split->select(slugOrId);
        else
            m_deps.router.go(AppLocations::event(slugOrId));
    } else if (entry.kind == EventsListRow::Kind::Band) {
        // Bands go by slug when they have one, else by id.
        m_deps.router.go(AppLocations::band(entry.band.slug.value_or(entry.band.id)));
    }
}

QCoro::Task<> EventsScreenState::runLoadPast()
{
    // Guards again, since the task can be started apart from `scrollCheck`.
    if (m_loadingPast || !m_hasMorePast)
        co_return;
    QPointer<EventsScreenState> self(this);
    m_loadingPast = true;
    emit pastChanged();

    ApiClient *api = m_deps.providers.read(apiClientProvider).value();
    // The earliest day fetched: once a window starts before it, no more windows are asked.
    const QDateTime firstDay(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime);
    // Ids already loaded or found in an earlier window are skipped, so no event is added twice.
    QSet<QString> known;
    for (const Event &event : std::as_const(m_past))
        known.insert(event.id);
    QList<Event> found;
    QDateTime cursor = m_pastCursor;
    bool hasMore = true;
    int answered = 0;
    // Stops at 15 new events or 12 answered windows. Example: with the cursor at day 100, the
    // first window asks days 70 to 100 and the cursor moves to day 69, so windows never share a
    // day.
    while (found.size() < pastEventsPerLoad && answered < pastRequestsPerLoad) {
        const QDateTime windowStart = cursor.addSecs(-pastWindowDays * secondsPerDay);
        const ApiResult<QList<Event>> window = co_await api->getEvents(dayText(windowStart), dayText(cursor));
        if (!self)
            co_return;
        // A failed window ends this load with what the earlier windows found.
        if (!window.ok()) {
            qDebug().noquote() << "[EventsScreenState] past window failed:" << window.error();
            break;
        }
        ++answered;
        for (const Event &event : window.value()) {
            if (!known.contains(event.id)) {
                known.insert(event.id);
                found.append(event);
            }
        }
        cursor = windowStart.addSecs(-secondsPerDay);
        if (windowStart < firstDay) {
            hasMore = false;
            break;
        }
    }
    // Oldest first, dateless events at the front; the stable sort keeps the server's order for
    // equal moments.
    std::stable_sort(found.begin(), found.end(),
                     [](const Event &a, const Event &b) { return sortMoment(a) < sortMoment(b); });

    m_past = found + m_past;
    m_pastCursor = cursor;
    // Loading stops for good after the first-day cutoff or after a load that found nothing new.
    m_hasMorePast = hasMore && !found.isEmpty();
    m_loadingPast = false;
    emit pastChanged();
    rebuild();
}

void EventsScreenState::rebuild()
{
    // Past events are searched too, so the past header counts only the matches.
    const EventsSearch search(m_query);
    m_rows.setRows(eventsListRows({.showPast = m_showPast,
                                   .hasMorePast = m_hasMorePast,
                                   .past = search.filter(m_past),
                                   .upcoming = search.filter(shownValue(*m_upcoming)),
                                   .bands = search.filter(shownValue(*m_bands))}));
}
