#pragma once

#include "providers/provider_container.h"

class ApiClient;
class AuthNotifier;

// The state holders of the whole program.
extern const Provider<ApiClient> apiClientProvider;
extern const Provider<AuthNotifier> authProvider;
