/*
 * Keeps the home feed's state. It leases shared provider holders for live radio, streamers,
 * check-ins, venues, gatherings, events and their RSVP counts, and makes its own holders for ride
 * requests, friend requests and position. A holder's notice reaches rebuildIfChanged, which
 * rebuilds every section when the summed revisions moved; ride requests and the 24-hour drinkers
 * rebuild on their own paths. A one-shot ticker, restarted by tick and stopped while the page is
 * covered, invalidates all holders and rebuilds. The Q_INVOKABLE actions start coroutines that
 * guard this with a QPointer across each await and report failures in a snack bar.
 */
#include "screens/home/home_screen.h"

#include "api/app_server.h"
#include "navigation/app_locations.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/preferences.h"
#include "providers/app_providers.h"
#include "providers/drink_client_lookup.h"
#include "providers/event_rsvp_counts.h"
#include "providers/pending_ride_requests.h"
#include "providers/provider_container.h"
#include "providers/radio_notifier.h"
#include "screens/home/home_cards.h"
#include "screens/home/home_format.h"
#include "services/chat/chat_service.h"
#include "services/events/card_action_service.h"
#include "services/session/signed_in_account.h"
#include "utils/event_loop_timer.h"
#include "widgets/request_card.h"
#include "widgets/ride_request_card.h"

#include <QUrl>

namespace {

constexpr std::chrono::milliseconds snackDuration{4000};

// Always a success: without a chat service, or when the overview fails, the count is 0; otherwise
// it is the number of incoming pending requests.
QCoro::Task<ApiResult<int>> fetchPendingFriendRequests(QPointer<ChatService> chat)
{
    if (!chat)
        co_return ApiResult<int>::success(0);
    const std::optional<FriendOverview> overview = co_await chat->fetchFriendsOverview();
    co_return ApiResult<int>::success(overview ? int(overview->pendingIn.size()) : 0);
}

// Without a chat service it gives none, which HomeRecentDrinkers handles as a failed fetch.
QCoro::Task<std::optional<QList<RecentDrinker24h>>> fetchRecentDrinkers(QPointer<ChatService> chat)
{
    if (!chat)
        co_return std::nullopt;
    co_return co_await chat->fetchRecentDrinkers24hSafe();
}

// The holder's last value, or a default-constructed T while there is none, e.g. 0 for the
// friend-request count or an empty list.
template <typename T> T shown(const AsyncValue<T> &holder)
{
    return holder.value().value_or(T());
}

} // namespace

// m_drinkers' fetch copies the chat pointer out of m_deps, which is declared and so initialized
// before it; its clock goes through now(), so a test clock also steers the 24-hour window.
HomeScreenState::HomeScreenState(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)),
      m_drinkers([chat = m_deps.chat] { return fetchRecentDrinkers(chat); },
                 [this] { return now().toSecsSinceEpoch(); }),
      m_qr({.server = m_deps.server,
            .preferences = m_deps.preferences,
            .router = m_deps.router,
            .dialogs = m_deps.dialogs,
            .snackBars = m_deps.snackBars,
            .scanner = m_deps.scanner,
            .clipboard = m_deps.clipboard,
            .gatheringJoined = [this] {
                // The lease can be empty, hence the check; invalidating makes the gatherings
                // refetch after a join through the QR flow.
                if (m_gatheringsHolder)
                    m_gatheringsHolder->invalidate();
            }})
{
    // Filled before anything calls now(); watchEvents at the end of this constructor already
    // derives today's filter from it.
    if (!m_deps.clock)
        m_deps.clock = &QDateTime::currentDateTime;
    const SignedInAccount account(m_deps.preferences);
    m_selfName = account.displayName().trimmed();
    if (m_selfName.isEmpty())
        m_selfName = QStringLiteral("Ich");
    m_selfAvatarUrl = account.avatarUrl().value_or(QString()).trimmed();

    ProviderContainer &providers = m_deps.providers;
    // These leases may be empty and each later use checks them, while m_rides, m_friendRequests
    // and m_position are made unconditionally below.
    m_nowPlaying = providers.watch(allNowPlayingProvider);
    m_streamers = providers.watch(streamerLinkInfoProvider);
    m_checkins = providers.watch(beerCheckinsProvider);
    m_venues = providers.watch(todayEventLocationsProvider);
    m_gatheringsHolder = providers.watch(activeGatheringsProvider);
    const QPointer<ChatService> chat = m_deps.chat;
    const AppServer *server = &m_deps.server;
    m_rides =
        std::make_unique<AsyncValue<QList<RideRequestCardData>>>([server](RequestCancellation cancellation) {
            return PendingRideRequests::fetch(server, cancellation);
        });
    m_friendRequests = std::make_unique<AsyncValue<int>>(
        [chat](RequestCancellation) { return fetchPendingFriendRequests(chat); });
    m_position = std::make_unique<UserPositionHolder>(
        [geolocation = m_deps.geolocation](RequestCancellation) { return fetchUserPosition(geolocation); });

    // Each steady source rebuilds only when the summed revisions moved; the listenings end with
    // m_listenings.
    const auto changed = [this] { rebuildIfChanged(); };
    for (AsyncHolder *holder : steadySources()) {
        if (holder)
            m_listenings.push_back(holder->listen(changed));
    }
    m_listenings.push_back(m_rides->listen([this] { rebuildRides(); }));
    // std::exchange stores the current revision and hands back the one last seen, so the signal
    // fires only when the revision moved, not for a notice that left it in place.
    m_listenings.push_back(m_friendRequests->listen([this] {
        if (std::exchange(m_shownFriendRequests, m_friendRequests->revision()) !=
            m_friendRequests->revision())
            emit pendingFriendRequestsChanged();
    }));
    connect(&m_drinkers, &HomeRecentDrinkers::changed, this, &HomeScreenState::rebuildRecentDrinkers);
    // An RSVP on the event page changed a count: the tiles read it from the cache again.
    if (const ApiResult<EventRsvpCounts *> counts = providers.read(homeEventCountCacheProvider); counts.ok())
        connect(counts.value(), &EventRsvpCounts::countReplaced, this, [this](const QString &eventId) {
            // Only a change to an event whose count the tiles use refetches the counts.
            if (m_counts && m_countedIds.contains(eventId))
                m_counts->invalidate();
        });
    if (chat) {
        connect(chat, &ChatService::onBeerUpdate, this, &HomeScreenState::onBeerUpdate);
        connect(chat, &ChatService::onStreamerUpdate, this, &HomeScreenState::onStreamerUpdate);
    }

    if (!m_deps.ticker)
        m_deps.ticker = std::make_unique<EventLoopTimer>();
    // The timer is one-shot: tick starts it again each time it fires.
    connect(m_deps.ticker.get(), &OneShotTimer::timeout, this, &HomeScreenState::tick);
    m_deps.ticker->start(m_deps.tickInterval);
    m_sinceTick.start();
    // With an events holder this runs its first notice at once; the built revision being reset,
    // that builds every section once.
    watchEvents();
}

// Members go in reverse order of declaration, so m_qr ends first and each listening goes before
// the holder it watches.
HomeScreenState::~HomeScreenState() = default;

QVariantList HomeScreenState::rideCards() const
{
    QVariantList cards;
    for (RequestCardState *card : m_rideCards)
        cards.append(QVariant::fromValue(card));
    return cards;
}

bool HomeScreenState::recentDrinkersLoading() const
{
    // The spinner shows only with an empty list: a refresh over drinkers already shown keeps them
    // without it.
    return m_drinkers.isLoading() && m_drinkers.drinkers().isEmpty();
}

int HomeScreenState::pendingFriendRequests() const
{
    return shown(*m_friendRequests);
}

void HomeScreenState::setSectionWidth(double width)
{
    // The +1 shift keeps qFuzzyCompare usable near zero, e.g. the initial width 0 against a new 0
    // compares 1 with 1 and returns early.
    if (qFuzzyCompare(width + 1, m_sectionWidth + 1))
        return;
    m_sectionWidth = width;
    emit sectionWidthChanged();
    // The event columns are laid out with tileWidth, so the rows are built again at once.
    rebuild();
}

double HomeScreenState::tileWidth() const
{
    return HomeFormat::eventBaseWidth(m_sectionWidth);
}

void HomeScreenState::openFriends()
{
    m_deps.router.push(QString(AppLocations::friends));
}

void HomeScreenState::openProfile()
{
    m_deps.router.push(QString(AppLocations::settings));
}

void HomeScreenState::showAllEvents()
{
    m_deps.router.go(QString(AppLocations::events));
}

void HomeScreenState::openEvent(const QString &slugOrId)
{
    const QString target = slugOrId.trimmed();
    // A blank or whitespace-only target opens nothing.
    if (!target.isEmpty())
        m_deps.router.push(AppLocations::event(target));
}

void HomeScreenState::tuneToLiveStation(const QString &stationId)
{
    runTuneToLiveStation(stationId);
}

void HomeScreenState::openGatheringChat(int row)
{
    // Rows index m_shownGatherings, the list the gatherings model was built from, so row n is the
    // gathering the view shows in row n.
    if (row >= 0 && row < m_shownGatherings.size())
        runOpenGatheringChat(m_shownGatherings.at(row).id);
}

void HomeScreenState::openActiveDrinker(int row)
{
    // m_activeCheckins is the list the drinker tiles were built from, so a row maps back to its
    // check-in.
    if (row < 0 || row >= m_activeCheckins.size())
        return;
    const BeerCheckin &checkin = m_activeCheckins.at(row);
    ProfileSheetRequest sheet{.displayName = checkin.displayName.value_or(QStringLiteral("Trinker")),
                              .returnTo = QString(AppLocations::home),
                              .subtitle = HomeFormat::checkinLine(checkin, shown(*m_venues))};
    // A check-in carries no user id, so the profile is resolved from its client id.
    runOpenDrinkerProfile(std::nullopt, checkin.clientId, sheet);
}

void HomeScreenState::openRecentDrinker(int row)
{
    const QList<RecentDrinker24h> &drinkers = m_drinkers.drinkers();
    // The badges are built one per drinker in this order, so a row maps back to its drinker.
    if (row < 0 || row >= drinkers.size())
        return;
    const RecentDrinker24h &drinker = drinkers.at(row);
    ProfileSheetRequest sheet{.displayName = drinker.displayName,
                              .returnTo = QString(AppLocations::home),
                              .avatarUrl = drinker.avatarUrl,
                              .subtitle = drinker.isActive ? QStringLiteral("Gerade unterwegs")
                                                           : QStringLiteral("In den letzten 24h aktiv")};
    runOpenDrinkerProfile(drinker.userId, drinker.clientId, sheet);
}

// Finds the station's position in the table, e.g. id "b" in [a, b, c] gives index 1; an unknown id
// or no radio does nothing.
QCoro::Task<> HomeScreenState::runTuneToLiveStation(QString stationId)
{
    QPointer<RadioNotifier> radio = m_deps.radio;
    const RadioStationTable &stations = m_deps.stations;
    const auto found = std::find_if(stations.cbegin(), stations.cend(),
                                    [&](const RadioStation &station) { return station.id == stationId; });
    if (!radio || found == stations.cend())
        co_return;
    const int index = int(found - stations.cbegin());
    // Switches only to another station, then starts playback unless it already runs.
    if (index != radio->selectedIndex()) {
        co_await radio->switchStation(index);
        // The radio may have gone while the switch was awaited.
        if (!radio)
            co_return;
    }
    if (!radio->isPlaying())
        co_await radio->play();
}

QCoro::Task<bool> HomeScreenState::respondRideRequest(QString requestId, QString action)
{
    QPointer<HomeScreenState> self(this);
    const CardActionService cards(m_deps.server);
    const CardActionOutcome answer = co_await cards.rideRequestAction(requestId, action);
    // Gone meanwhile: the outcome is still returned, but no member is touched.
    if (!self)
        co_return answer.ok;
    // Success refetches the rides, whose listener rebuilds the cards; a failure without text shows
    // no message.
    if (answer.ok)
        m_rides->invalidate();
    else if (!answer.text.isEmpty())
        m_deps.snackBars.show(answer.text, true, snackDuration);
    co_return answer.ok;
}

QCoro::Task<> HomeScreenState::runOpenGatheringChat(QString gatheringId)
{
    QPointer<HomeScreenState> self(this);
    QPointer<ChatService> chat = m_deps.chat;
    std::optional<GatheringChatSession> session;
    // Without a chat service the session stays empty and the error message shows.
    if (chat)
        session = co_await chat->openGatheringChat(gatheringId);
    if (!self)
        co_return;
    if (!session) {
        m_deps.snackBars.show(QStringLiteral("Session-Chat konnte nicht geöffnet werden"), true,
                              snackDuration);
        co_return;
    }
    m_deps.router.push(
        AppLocations::chat(session->chatId, {{QLatin1StringView("title"), session->title},
                                             {QLatin1StringView("chatType"), session->chatType}}));
}

QCoro::Task<> HomeScreenState::runOpenDrinkerProfile(std::optional<QString> userId, QString clientId,
                                                     ProfileSheetRequest sheet)
{
    QPointer<HomeScreenState> self(this);
    // An empty user id counts as none, so the client-id lookup runs for it too.
    std::optional<QString> resolved = userId && !userId->isEmpty() ? userId : std::nullopt;
    if (!resolved)
        resolved = co_await resolveChatUserIdFromClientId(&m_deps.server, clientId);
    if (!self)
        co_return;
    if (!resolved) {
        m_deps.snackBars.show(QStringLiteral("Profil konnte nicht geladen werden"), true, snackDuration);
        co_return;
    }
    sheet.userId = *resolved;
    // Without an opener the resolved sheet is dropped.
    if (m_deps.showProfileSheet)
        m_deps.showProfileSheet(sheet);
}

QDateTime HomeScreenState::now() const
{
    return m_deps.clock ? m_deps.clock() : QDateTime::currentDateTime();
}

void HomeScreenState::pageShownChanged(bool shown)
{
    // Covered: the ticker stops and its elapsed time keeps running.
    if (!shown) {
        m_deps.ticker->stop();
        return;
    }
    if (m_deps.ticker->isActive())
        return;
    // E.g. with a 12-s interval, shown 8 s after the last tick the ticker waits the remaining 4 s;
    // shown after 30 s the tick runs at once.
    const std::chrono::milliseconds since(m_sinceTick.elapsed());
    if (since >= m_deps.tickInterval)
        tick();
    else
        m_deps.ticker->start(m_deps.tickInterval - since);
}

void HomeScreenState::tick()
{
    // Shown again after a pause, the next ticks keep the full interval.
    m_deps.ticker->start(m_deps.tickInterval);
    m_sinceTick.start();
    // A new local day gives a new filter, so the events lease is replaced before all holders are
    // invalidated.
    watchEvents();
    for (AsyncHolder *holder : std::initializer_list<AsyncHolder *>{
             m_events.get(), m_counts.get(), m_nowPlaying.get(), m_streamers.get(), m_checkins.get(),
             m_venues.get(), m_gatheringsHolder.get(), m_rides.get(), m_friendRequests.get(),
             m_position.get()}) {
        if (holder)
            holder->invalidate();
    }
    // The rings empty with the clock: one build per tick, then one per answer that brings news.
    rebuild();
    // The 24-hour drinkers fetch on their own and rebuild through their changed signal.
    m_drinkers.refresh();
}

void HomeScreenState::onBeerUpdate()
{
    // A check-in moves the active drinkers, the gatherings and the 24-hour list; the rows follow
    // through the holders' notices.
    for (AsyncHolder *holder :
         std::initializer_list<AsyncHolder *>{m_checkins.get(), m_gatheringsHolder.get()}) {
        if (holder)
            holder->invalidate();
    }
    m_drinkers.refresh();
}

void HomeScreenState::onStreamerUpdate()
{
    // A streamer change touches only the live chips' sources.
    for (AsyncHolder *holder : std::initializer_list<AsyncHolder *>{m_nowPlaying.get(), m_streamers.get()}) {
        if (holder)
            holder->invalidate();
    }
}

void HomeScreenState::watchEvents()
{
    const EventsFilter filter = HomeFormat::eventsFilter(now().toLocalTime().date());
    // Same day and filter: the lease and its listener stay.
    if (m_events && filter == m_eventsFilter)
        return;
    m_eventsFilter = filter;
    m_builtRevision.reset();
    // The old listening is dropped before the lease is replaced, so the old holder no longer calls
    // into this.
    m_eventsListening = {};
    m_events = m_deps.providers.watch(eventsProvider, filter);
    if (!m_events)
        return;
    const auto eventsChanged = [this] {
        QStringList ids;
        // Counts are leased only for upcoming events; a new upcoming event adds its id, and
        // watchCounts replaces the counts lease.
        for (const HomeFormat::DatedEvent &dated :
             HomeFormat::upcomingEvents(shown(*m_events), now().toLocalTime().date()))
            ids.append(dated.event.id);
        watchCounts(ids);
        rebuildIfChanged();
    };
    m_eventsListening = m_events->listen(eventsChanged);
    // Runs once now, since the new holder may already hold a value.
    eventsChanged();
}

void HomeScreenState::watchCounts(const QStringList &eventIds)
{
    // QStringList equality is order-sensitive: the same ids in another order lease the counts
    // anew.
    if (m_counts && eventIds == m_countedIds)
        return;
    m_countedIds = eventIds;
    m_builtRevision.reset();
    m_countsListening = {};
    m_counts = m_deps.providers.watch(homeEventCountsProvider, eventIds);
    if (m_counts)
        m_countsListening = m_counts->listen([this] { rebuildIfChanged(); });
}

std::array<AsyncHolder *, 6> HomeScreenState::steadySources() const
{
    return {m_nowPlaying.get(), m_streamers.get(),        m_checkins.get(),
            m_venues.get(),     m_gatheringsHolder.get(), m_position.get()};
}

quint64 HomeScreenState::sourcesRevision() const
{
    // E.g. revisions 3, 1, 5 and 2 sum to 11; a holder that is missing adds 0.
    quint64 sum = 0;
    for (const AsyncHolder *holder : steadySources()) {
        if (holder)
            sum += holder->revision();
    }
    for (const AsyncHolder *holder :
         std::initializer_list<const AsyncHolder *>{m_events.get(), m_counts.get()}) {
        if (holder)
            sum += holder->revision();
    }
    return sum;
}

void HomeScreenState::rebuildIfChanged()
{
    // A reset m_builtRevision never equals a sum, so after a source swap the next notice always
    // builds.
    if (sourcesRevision() != m_builtRevision)
        rebuild();
}

void HomeScreenState::rebuild()
{
    // Stored first, so a notice during the build compares against this sum.
    m_builtRevision = sourcesRevision();
    const QDateTime moment = now().toLocalTime();
    const qint64 nowSeconds = moment.toSecsSinceEpoch();
    const QDate today = moment.date();
    // Without a loaded value the position is empty, and the cards are built without distances.
    const Position position = m_position->value().value_or(std::nullopt);
    const QList<EventLocation> venues = m_venues ? shown(*m_venues) : QList<EventLocation>();
    m_activeCheckins =
        HomeFormat::activeCheckins(m_checkins ? shown(*m_checkins) : QList<BeerCheckin>(), nowSeconds);

    QList<QVariantMap> chips;
    const StreamerCatalog streamers = m_streamers ? shown(*m_streamers) : StreamerCatalog();
    const NowPlayingByStation playing = m_nowPlaying ? shown(*m_nowPlaying) : NowPlayingByStation();
    // One chip per station that is live with a named streamer; the others are skipped.
    for (const auto &[stationId, nowPlaying] : playing) {
        const QString streamerName = nowPlaying.streamerName.value_or(QString());
        if (!nowPlaying.isLive || streamerName.isEmpty())
            continue;
        const auto found = std::find_if(m_deps.stations.cbegin(), m_deps.stations.cend(),
                                        [&](const RadioStation &station) { return station.id == stationId; });
        // A station missing from the table falls back to the table's first entry.
        HomeCards::LiveStation live{.station =
                                        found != m_deps.stations.cend() ? *found : m_deps.stations.front(),
                                    .nowPlaying = nowPlaying};
        // The streamer is found by station id and streamer name; the linked drinker is then
        // matched among the active check-ins.
        const auto streamer = streamers.constFind(streamerKey(live.station.id, streamerName));
        if (streamer != streamers.constEnd())
            live.streamer = *streamer;
        live.linkedDrinker = HomeFormat::linkedDrinker(live.streamer, streamerName, m_activeCheckins);
        chips.append(HomeCards::liveChipRow(live, position, venues, nowSeconds));
    }
    // With the same count of chips the tiles change in place; another count resets the model.
    m_liveChips.setRows(chips);

    // Kept so openGatheringChat maps a row back to its gathering.
    m_shownGatherings = HomeFormat::shownGatherings(
        m_gatheringsHolder ? shown(*m_gatheringsHolder) : QList<Gathering>(), position);
    QList<QVariantMap> gatheringRows;
    for (const Gathering &gathering : std::as_const(m_shownGatherings))
        gatheringRows.append(HomeCards::gatheringRow(gathering, position, venues));
    m_gatherings.setRows(gatheringRows);

    const QList<HomeFormat::DatedEvent> sorted = HomeFormat::sortedEvents(
        HomeFormat::upcomingEvents(m_events ? shown(*m_events) : QList<Event>(), today),
        m_counts ? shown(*m_counts) : EventCounts());
    // The columns depend on tileWidth, so a width change rebuilds them too.
    m_eventColumns.setRows(HomeCards::eventColumnRows(sorted, today, tileWidth()));

    QList<HomeCards::DrinkerTile> tiles;
    tiles.reserve(m_activeCheckins.size());
    for (const BeerCheckin &checkin : std::as_const(m_activeCheckins))
        tiles.append(HomeCards::drinkerTile(checkin, position, venues, nowSeconds));
    // DrinkerTile rows compare with ==, so an unchanged tile emits no dataChanged.
    m_activeDrinkers.setRows(std::move(tiles));
}

void HomeScreenState::rebuildRides()
{
    // Each ride gives the key id and status, e.g. "r1|open"; the same keys in the same order keep
    // the cards as they are.
    const QList<RideRequestCardData> rides = shown(*m_rides);
    QStringList ids;
    for (const RideRequestCardData &ride : rides)
        ids.append(ride.requestId + QLatin1Char('|') + ride.status);
    if (ids == m_rideKeys)
        return;
    m_rideKeys = ids;
    // The new cards are made first; the old ones are deleted with deleteLater after
    // rideCardsChanged, so they live on until control returns to the event loop.
    const QList<RequestCardState *> old = std::exchange(m_rideCards, {});
    for (const RideRequestCardData &ride : rides) {
        const QString requestId = ride.requestId;
        const QString target = ride.event.slugOrId();
        // Each card's callbacks hold copies of its request id and event target, and the card is
        // parented to this.
        auto *card = new RequestCardState(
            rideRequestCardFace(ride, true),
            [this, requestId](QString action) { return respondRideRequest(requestId, action); },
            [this, target] { openEvent(target); }, this);
        m_rideCards.append(card);
    }
    emit rideCardsChanged();
    for (RequestCardState *card : old)
        card->deleteLater();
}

void HomeScreenState::rebuildRecentDrinkers()
{
    QList<QVariantMap> badges;
    for (const RecentDrinker24h &drinker : m_drinkers.drinkers())
        badges.append(HomeCards::drinkerBadgeRow(drinker));
    m_recentDrinkers.setRows(badges);
    // The loading flag depends on the list being empty, so it is signalled again after each build.
    emit recentDrinkersLoadingChanged();
}
