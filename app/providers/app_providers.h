#pragma once

#include "providers/provider_container.h"

class ApiClient;
class AuthNotifier;
class RadioNotifier;
class RsvpNotifier;

// The state holders of the whole program; defined in app/app/app_wiring.cpp.
extern const Provider<ApiClient> apiClientProvider;
extern const Provider<AuthNotifier> authProvider;
// The events the signed-in user attends; kept for the whole run.
extern const Provider<RsvpNotifier> rsvpProvider;
// The radio's state and its play/pause; kept for the whole run.
extern const Provider<RadioNotifier> radioProvider;
