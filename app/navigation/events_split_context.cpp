/*
 * Keeps selectedSlug in step with the event slug in the router's shell path after each router
 * change, and opens an event by navigating the router there.
 */
#include "navigation/events_split_context.h"

#include "navigation/app_locations.h"
#include "navigation/router.h"

EventsSplitContext::EventsSplitContext(Router &router, QObject *parent) : QObject(parent), m_router(router)
{
    connect(&m_router, &Router::changed, this, &EventsSplitContext::follow);
    follow();
}

void EventsSplitContext::select(const QString &slugOrId)
{
    m_router.go(AppLocations::event(slugOrId));
}

void EventsSplitContext::follow()
{
    const QString slug = AppLocations::eventSlugIn(m_router.shellPath()).value_or(QString());
    // Router changes that leave the slug the same emit nothing.
    if (slug == m_selectedSlug)
        return;
    m_selectedSlug = slug;
    emit selectedSlugChanged();
}
