/*
 * Replaces the container's RSVP and RSVP-count providers with factories over one server and one
 * preferences object; the server is captured by reference and the QPointer by value.
 */
#include "app_rsvp.h"

#include "app/app_context.h"
#include "providers/app_providers.h"
#include "providers/event_rsvp_counts.h"
#include "providers/rsvp_notifier.h"

void installAppRsvp(const AppServer &server, QPointer<Preferences> preferences)
{
    AppContext::providers().overrideWith(rsvpProvider, [&server, preferences](ProviderContainer &) {
        return std::make_unique<RsvpNotifier>(server, preferences);
    });
    AppContext::providers().overrideWith(rsvpCountsProvider, [&server, preferences](ProviderContainer &) {
        return std::make_unique<EventRsvpCounts>(server, preferences);
    });
}
