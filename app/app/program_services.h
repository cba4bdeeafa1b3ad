#pragma once

#include "app/bubble_services.h"
#include "models/radio_station.h"
#include "navigation/call_page_opener.h"
#include "platform/platform_registry.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <functional>

class AppServer;
class AvatarCacheManager;
class ChatListStore;
class ChatPrefetchService;
class ChatService;
class ChatSoundService;
class Geocoder;
class LocalSession;
class MapEnvironment;
class MediaFileCacheService;
class MediaUploadService;
class MessageCacheService;
class OAuthService;
class OfflineQueueService;
class Preferences;
class ProviderContainer;
class QrLoginApi;

// A process-wide service, made on first use.
template <typename Service> using ServiceAccess = std::function<Service &()>;

// What the program's pages are built with: the state container and the road to the server, the
// process-wide services and the desktop's platform services. Services are reached as a page is
// made, so none is made before a page needs it.
struct ProgramServices
{
    ProviderContainer &providers;
    const AppServer &server;
    QPointer<Preferences> preferences;
    // Where flyers and venue pictures live.
    QString stationWebsiteUrl;
    // Looked up as a page is made; a lookup is null where the host has no such service.
    ServiceAccess<PlatformRegistry> platform;

    ServiceAccess<ChatService> chat;
    ServiceAccess<MessageCacheService> cache;
    ServiceAccess<OfflineQueueService> queue;
    ServiceAccess<ChatPrefetchService> prefetch;
    ServiceAccess<ChatListStore> chatList;
    ServiceAccess<MediaFileCacheService> media;
    ServiceAccess<ChatSoundService> sounds;
    ServiceAccess<MediaUploadService> uploads;
    ServiceAccess<AvatarCacheManager> avatars;
    ServiceAccess<QrLoginApi> qrLogin;
    ServiceAccess<LocalSession> session;
    ServiceAccess<OAuthService> oauth;
    ServiceAccess<Geocoder> geocoder;
    ServiceAccess<MapEnvironment> maps;
    ServiceAccess<QNetworkAccessManager> network;
    CallPageOpener openCallPage;
    // A message bubble's services on a page with the given presenters.
    std::function<BubbleServices(PagePresenters)> bubbles;
    RadioStationTable stations;

    // The running program's services, its pages reading through `providers`, `server` and
    // `preferences`. Defined in app/app/app_wiring.cpp.
    static ProgramServices program(ProviderContainer &providers, const AppServer &server,
                                   QPointer<Preferences> preferences, QString stationWebsiteUrl);
};
