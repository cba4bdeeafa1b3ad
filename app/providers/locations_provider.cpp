/*
 * Holds the member's show-inactive-venues choice for the whole run and builds one holder per venue
 * slug that loads the venue's page data from the API client.
 */
#include "providers/locations_provider.h"

#include "api/api_client.h"
#include "providers/app_providers.h"

void ShowInactiveLocations::setValue(bool value)
{
    // Setting the same value emits nothing, so watchers react only to real changes.
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}

// Made with its default false; the stored choice arrives only through `setValue`.
const Provider<ShowInactiveLocations> showInactiveLocationsProvider{
    "showInactiveLocationsProvider", true,
    [](ProviderContainer &) { return std::make_unique<ShowInactiveLocations>(); }};

// The client has a factory: its read cannot fail.
const ProviderFamily<LocationDetailHolder, QString> locationDetailProvider{
    "locationDetailProvider", false, [](ProviderContainer &container, const QString &slug) {
        // A keep-alive holder, so the pointer the loader captures stays valid.
        ApiClient *api = container.read(apiClientProvider).value();
        return std::make_unique<LocationDetailHolder>([api, slug](RequestCancellation cancellation) {
            return api->getLocationDetail(slug, cancellation);
        });
    }};
