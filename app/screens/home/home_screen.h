#pragma once

#include "models/radio_station.h"
#include "models/ride_request_card_data.h"
#include "navigation/page_shown_handler.h"
#include "providers/all_now_playing.h"
#include "providers/async_holder.h"
#include "providers/async_value.h"
#include "providers/events_provider.h"
#include "providers/home_event_counts.h"
#include "providers/live_drink_data.h"
#include "providers/provider_lease.h"
#include "providers/streamer_catalog.h"
#include "providers/user_position.h"
#include "screens/home/home_cards.h"
#include "screens/home/home_qr_flows.h"
#include "screens/home/home_recent_drinkers.h"
#include "screens/home/home_row_model.h"
#include "utils/one_shot_timer.h"
#include "widgets/profile_sheet_request.h"

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class AppServer;
class ChatService;
class Clipboard;
class DialogHost;
class Geolocation;
class Preferences;
class ProviderContainer;
class QrCodeScanner;
class RadioNotifier;
class RequestCardState;
class Router;
class SnackBarHost;

// The home feed at "/": open ride requests, the stations on air, gatherings and events, the
// active drinkers and those of the last 24 hours. It refreshes on its ticker while it is on
// screen, on each drink check-in and streamer change the server signals, and keeps the shown
// values while it does.
class HomeScreenState : public QObject, public PageShownHandler
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")
    // The RequestCardState of each open ride request.
    Q_PROPERTY(QVariantList rideCards READ rideCards NOTIFY rideCardsChanged)
    Q_PROPERTY(HomeRowModel *liveChips READ liveChips CONSTANT)
    Q_PROPERTY(HomeRowModel *gatherings READ gatherings CONSTANT)
    Q_PROPERTY(HomeRowModel *eventColumns READ eventColumns CONSTANT)
    Q_PROPERTY(HomeRowModel *activeDrinkers READ activeDrinkers CONSTANT)
    Q_PROPERTY(HomeRowModel *recentDrinkers READ recentDrinkers CONSTANT)
    // The spinner of "TRINKER (24H)": loading with nothing to show.
    Q_PROPERTY(bool recentDrinkersLoading READ recentDrinkersLoading NOTIFY recentDrinkersLoadingChanged)
    Q_PROPERTY(int pendingFriendRequests READ pendingFriendRequests NOTIFY pendingFriendRequestsChanged)
    Q_PROPERTY(QString selfName READ selfName CONSTANT)
    Q_PROPERTY(QString selfAvatarUrl READ selfAvatarUrl CONSTANT)
    // The column's width; the tile width of the grids follows it.
    Q_PROPERTY(double sectionWidth READ sectionWidth WRITE setSectionWidth NOTIFY sectionWidthChanged)
    Q_PROPERTY(double tileWidth READ tileWidth NOTIFY sectionWidthChanged)
    // The QR action's sheet, scanner and flows.
    Q_PROPERTY(HomeQrFlows *qr READ qr CONSTANT)

public:
    struct Dependencies
    {
        ProviderContainer &providers;
        Router &router;
        SnackBarHost &snackBars;
        DialogHost &dialogs;
        ProfileSheetOpener showProfileSheet;
        QPointer<ChatService> chat;
        const AppServer &server;
        QPointer<Preferences> preferences;
        QPointer<Geolocation> geolocation;
        QPointer<QrCodeScanner> scanner;
        QPointer<Clipboard> clipboard;
        // None: the chips tune nothing.
        QPointer<RadioNotifier> radio;
        RadioStationTable stations;
        std::chrono::milliseconds tickInterval = std::chrono::seconds(12);
        // "Now"; none: the system's clock.
        std::function<QDateTime()> clock = {};
        // Fires each refresh (a test's ManualTimer ticks on cue); none: the event loop's.
        std::unique_ptr<OneShotTimer> ticker = {};
    };

    explicit HomeScreenState(Dependencies deps, QObject *parent = nullptr);
    ~HomeScreenState() override;

    QVariantList rideCards() const;
    HomeRows<QVariantMap> *liveChips() { return &m_liveChips; }
    HomeRows<QVariantMap> *gatherings() { return &m_gatherings; }
    HomeRows<QVariantMap> *eventColumns() { return &m_eventColumns; }
    HomeRows<HomeCards::DrinkerTile> *activeDrinkers() { return &m_activeDrinkers; }
    HomeRows<QVariantMap> *recentDrinkers() { return &m_recentDrinkers; }
    bool recentDrinkersLoading() const;
    int pendingFriendRequests() const;
    QString selfName() const { return m_selfName; }
    QString selfAvatarUrl() const { return m_selfAvatarUrl; }
    double sectionWidth() const { return m_sectionWidth; }
    void setSectionWidth(double width);
    double tileWidth() const;
    HomeQrFlows *qr() { return &m_qr; }

    // Covered, the ticker rests; shown again, it refreshes at once when a tick fell due meanwhile.
    void pageShownChanged(bool shown) override;

    Q_INVOKABLE void openFriends();
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void showAllEvents();
    // The event's slug, or its id without one.
    Q_INVOKABLE void openEvent(const QString &slugOrId);
    Q_INVOKABLE void tuneToLiveStation(const QString &stationId);
    Q_INVOKABLE void openGatheringChat(int row);
    Q_INVOKABLE void openActiveDrinker(int row);
    Q_INVOKABLE void openRecentDrinker(int row);

    QCoro::Task<> runTuneToLiveStation(QString stationId);
    QCoro::Task<bool> respondRideRequest(QString requestId, QString action);
    QCoro::Task<> runOpenGatheringChat(QString gatheringId);
    QCoro::Task<> runOpenDrinkerProfile(std::optional<QString> userId, QString clientId,
                                        ProfileSheetRequest sheet);

signals:
    void rideCardsChanged();
    void recentDrinkersLoadingChanged();
    void pendingFriendRequestsChanged();
    void sectionWidthChanged();

private:
    QDateTime now() const;
    void tick();
    void onBeerUpdate();
    void onStreamerUpdate();
    void watchEvents();
    void watchCounts(const QStringList &eventIds);
    // The sources the page watches for its whole life; events and their counts follow the filter.
    std::array<AsyncHolder *, 6> steadySources() const;
    // The sum of the sources' revisions: it moves when any source's value does.
    quint64 sourcesRevision() const;
    // A source notified: builds again only when a value moved (not for loading or an error).
    void rebuildIfChanged();
    void rebuild();
    void rebuildRides();
    void rebuildRecentDrinkers();

    Dependencies m_deps;
    QString m_selfName;
    QString m_selfAvatarUrl;
    double m_sectionWidth = 0;
    QElapsedTimer m_sinceTick;

    EventsFilter m_eventsFilter;
    ProviderLease<EventsHolder> m_events;
    QStringList m_countedIds;
    ProviderLease<HomeEventCountsHolder> m_counts;
    ProviderLease<AsyncValue<NowPlayingByStation>> m_nowPlaying;
    ProviderLease<AsyncValue<StreamerCatalog>> m_streamers;
    ProviderLease<BeerCheckinsHolder> m_checkins;
    ProviderLease<EventLocationsHolder> m_venues;
    ProviderLease<GatheringsHolder> m_gatheringsHolder;
    std::unique_ptr<AsyncValue<QList<RideRequestCardData>>> m_rides;
    std::unique_ptr<AsyncValue<int>> m_friendRequests;
    std::unique_ptr<UserPositionHolder> m_position;
    HomeRecentDrinkers m_drinkers;
    std::vector<AsyncHolder::Listening> m_listenings;
    AsyncHolder::Listening m_eventsListening;
    AsyncHolder::Listening m_countsListening;

    // None after a source was replaced: the next notice builds whatever the sum.
    std::optional<quint64> m_builtRevision;
    quint64 m_shownFriendRequests = 0;

    QList<RequestCardState *> m_rideCards;
    // Id and status of each shown ride request: an unchanged list keeps its cards.
    QStringList m_rideKeys;
    QList<Gathering> m_shownGatherings;
    QList<BeerCheckin> m_activeCheckins;
    HomeRows<QVariantMap> m_liveChips;
    HomeRows<QVariantMap> m_gatherings;
    HomeRows<QVariantMap> m_eventColumns;
    HomeRows<HomeCards::DrinkerTile> m_activeDrinkers;
    HomeRows<QVariantMap> m_recentDrinkers;
    // Last: its flows end before the holders they refresh go.
    HomeQrFlows m_qr;
};
