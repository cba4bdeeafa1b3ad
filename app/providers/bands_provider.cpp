/*
 * Defines the band list and band detail families: each member captures the API client pointer and
 * its own key, and its holder sends that one request again at every invalidate.
 */
#include "providers/bands_provider.h"

#include "api/api_client.h"
#include "providers/app_providers.h"

// The client has a factory: its read cannot fail.

const ProviderFamily<BandsHolder, QString> bandsProvider{
    "bandsProvider", false, [](ProviderContainer &container, const QString &search) {
        ApiClient *api = container.read(apiClientProvider).value();
        return std::make_unique<BandsHolder>(
            [api, search](RequestCancellation cancellation) { return api->getBands(search, cancellation); });
    }};

const ProviderFamily<BandDetailHolder, QString> bandDetailProvider{
    "bandDetailProvider", false, [](ProviderContainer &container, const QString &slug) {
        // The slug is captured by value, so the fetch stays valid for runs that outlive this
        // factory call.
        ApiClient *api = container.read(apiClientProvider).value();
        return std::make_unique<BandDetailHolder>(
            [api, slug](RequestCancellation cancellation) { return api->getBandDetail(slug, cancellation); });
    }};
