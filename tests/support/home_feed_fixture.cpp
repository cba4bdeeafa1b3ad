/*
 * Builds the home screen against the chat test double. init resets the double, signs in as Alice,
 * then sets up auth, a router of shell routes at "/", RSVP counts and a provider container whose
 * holders read the double or test-set values. open builds the page from these and the fixture's
 * doubles; closePage and cleanup tear it down in the reverse order, so init must run before open
 * and cleanup after it.
 */
#include "home_feed_fixture.h"

#include "api/api_client.h"
#include "network_settled.h"
#include "providers/app_providers.h"
#include "providers/home_event_counts.h"
#include "providers/live_drink_data.h"
#include "test_routes.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace {

// Wraps a value in an already successful API result, so the overridden holders answer without a
// request.
template <typename T> QCoro::Task<ApiResult<T>> delivered(T value)
{
    co_return ApiResult<T>::success(value);
}

} // namespace

bool HomeFeedFixture::init()
{
    fx.reset();
    chat = fx.makeService();
    // On failure the auth, router, counts and providers stay unset, so open must not follow.
    if (!fx.signIn(*chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId))
        return false;
    auth = std::make_unique<DesktopAuth>(&fx.preferences);
    auth->setLoggedIn(true);
    QList<RouteDefinition> routes;
    // Each location the page navigates to is a still shell route; any other path is unknown to
    // this router.
    for (const char *pattern :
         {"/", "/events", "/events/:slug", "/chat/:chatId", "/friends", "/settings", "/locations"})
        routes.append(stillRoute(QString::fromLatin1(pattern), RouteKind::Shell));
    router = std::make_unique<Router>(RouteTable(routes), *auth,
                                      PagePresenters{.dialogs = dialogs, .snackBars = snackBars});
    router->start();
    router->go(QStringLiteral("/"));
    counts = std::make_unique<EventRsvpCounts>(*fx.appServer, &fx.preferences);
    providers = std::make_unique<ProviderContainer>();
    // Must come after the container and counts exist, since the overrides use both.
    useDouble();
    // Test-set values from a previous test are cleared so each test starts from the defaults.
    sheets.clear();
    playing.clear();
    streamers.clear();
    radio = nullptr;
    stations = {};
    while (snackBars.visible())
        snackBars.dismiss();
    return true;
}

void HomeFeedFixture::closePage()
{
    if (!page)
        return;
    page->pageShownChanged(false);
    const bool drained = waitForNetworkSettled(fx.network);
    if (!drained)
        qWarning("HomeFeedFixture: the page still had requests out after 30 s");
    page.reset();
}

void HomeFeedFixture::cleanup()
{
    closePage();
    // Delivers posted events while the providers, router and session the page used still exist.
    QCoreApplication::sendPostedEvents();
    // Reset in reverse of init: the container was given the counts and the router was given auth.
    providers.reset();
    counts.reset();
    router.reset();
    auth.reset();
    chat.reset();
    QCoreApplication::sendPostedEvents();
}

void HomeFeedFixture::signOut()
{
    chat.reset();
    // The stored token is removed before the new service is made, so it starts without a session.
    fx.preferences.remove(QStringLiteral("chat_jwt"));
    chat = fx.makeService();
}

HomeScreenState &HomeFeedFixture::open(QDateTime now, std::chrono::milliseconds tick,
                                       std::unique_ptr<OneShotTimer> ticker)
{
    // Every dependency is borrowed from the fixture, so the page must be closed before cleanup
    // resets them; the clock always answers the fixed `now`.
    page = std::make_unique<HomeScreenState>(HomeScreenState::Dependencies{
        .providers = *providers,
        .router = *router,
        .snackBars = snackBars,
        .dialogs = dialogs,
        .showProfileSheet = [this](ProfileSheetRequest request) { sheets.append(std::move(request)); },
        .chat = chat.get(),
        .server = *fx.appServer,
        .preferences = &fx.preferences,
        .geolocation = &geolocation,
        .scanner = &scanner,
        .clipboard = &clipboard,
        .radio = radio,
        .stations = stations,
        .tickInterval = tick,
        .clock = [now] { return now; },
        .ticker = std::move(ticker)});
    return *page;
}

void HomeFeedFixture::useDouble()
{
    ProviderContainer &container = *providers;
    const AppServer *server = fx.appServer.get();
    container.overrideWith(apiClientProvider,
                           [server](ProviderContainer &) { return std::make_unique<ApiClient>(*server); });
    container.overrideWithValue(homeEventCountCacheProvider, *counts);
    container.overrideWith(beerCheckinsProvider, [server](ProviderContainer &) {
        return std::make_unique<BeerCheckinsHolder>([server](RequestCancellation cancellation) {
            return LiveDrinkData::fetchBeerCheckins(server, cancellation);
        });
    });
    container.overrideWith(todayEventLocationsProvider, [server](ProviderContainer &) {
        return std::make_unique<EventLocationsHolder>([server](RequestCancellation cancellation) {
            return LiveDrinkData::fetchTodayEventLocations(server, cancellation);
        });
    });
    // Guarded, so a fetch made after the fixture's preferences are destroyed gets null instead of
    // a dangling pointer.
    QPointer<Preferences> preferences = &fx.preferences;
    container.overrideWith(activeGatheringsProvider, [server, preferences](ProviderContainer &) {
        return std::make_unique<GatheringsHolder>([server, preferences](RequestCancellation cancellation) {
            return LiveDrinkData::fetchVisibleGatherings(server, preferences, cancellation);
        });
    });
    // These read the fixture's members at each fetch, so values set on `playing` and `streamers`
    // after init are what the next fetch delivers.
    container.overrideWith(allNowPlayingProvider, [this](ProviderContainer &) {
        return std::make_unique<AsyncValue<NowPlayingByStation>>(
            [this](RequestCancellation) { return delivered(playing); });
    });
    container.overrideWith(streamerLinkInfoProvider, [this](ProviderContainer &) {
        return std::make_unique<AsyncValue<StreamerCatalog>>(
            [this](RequestCancellation) { return delivered(streamers); });
    });
}
