#pragma once

#include "providers/all_now_playing.h"
#include "providers/async_value.h"
#include "providers/provider_container.h"
#include "providers/streamer_catalog.h"

class ApiClient;
class AuthNotifier;
class EventRsvpCounts;
class EventsApi;
class RadioAudioHandler;
class RadioNotifier;
class RsvpNotifier;

// The state holders of the whole program; defined in app/app/app_wiring.cpp.
extern const Provider<ApiClient> apiClientProvider;
extern const Provider<AuthNotifier> authProvider;
// The events the signed-in user attends; kept for the whole run.
extern const Provider<RsvpNotifier> rsvpProvider;
// The events' attendee counts; kept for the whole run.
extern const Provider<EventRsvpCounts> rsvpCountsProvider;
// The events area's calls on the app server; kept for the whole run.
extern const Provider<EventsApi> eventsApiProvider;
// The radio's audio handler; start-up hands it in, reading it before fails.
extern const Provider<RadioAudioHandler> audioHandlerProvider;
// The radio state and its notifier; kept for the whole run.
extern const Provider<RadioNotifier> radioProvider;
// Released when no page watches them.
extern const Provider<AsyncValue<NowPlayingByStation>> allNowPlayingProvider;
extern const Provider<AsyncValue<StreamerCatalog>> streamerCatalogProvider;
extern const Provider<AsyncValue<StreamerCatalog>> streamerLinkInfoProvider;
