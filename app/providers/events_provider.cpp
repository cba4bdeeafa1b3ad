/*
 * Builds one async holder per event filter and one per event slug or id; each holder's loader
 * calls the app-wide API client with the captured key and the cancellation it is given.
 */
#include "providers/events_provider.h"

#include "api/api_client.h"
#include "providers/app_providers.h"

// The client has a factory: its read cannot fail.

const ProviderFamily<EventsHolder, EventsFilter> eventsProvider{
    "eventsProvider", false, [](ProviderContainer &container, const EventsFilter &filter) {
        // `read` only takes holders kept for the whole run, so the raw pointer captured by the
        // loader outlives the holder.
        ApiClient *api = container.read(apiClientProvider).value();
        return std::make_unique<EventsHolder>([api, filter](RequestCancellation cancellation) {
            // An absent `to` is passed on as is.
            return api->getEvents(filter.from, filter.to, cancellation);
        });
    }};

const ProviderFamily<EventDetailHolder, QString> eventDetailProvider{
    "eventDetailProvider", false, [](ProviderContainer &container, const QString &slugOrId) {
        ApiClient *api = container.read(apiClientProvider).value();
        return std::make_unique<EventDetailHolder>([api, slugOrId](RequestCancellation cancellation) {
            return api->getEvent(slugOrId, cancellation);
        });
    }};
