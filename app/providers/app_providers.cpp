/*
 * Defines the app-wide providers of the API client, the password sign-in and the RSVP state, each
 * built by its factory from the application context and the build's chat server address.
 */
#include "providers/app_providers.h"

#include "api/api_client.h"
#include "app/app_context.h"
#include "build_settings.h"
#include "platform/preferences.h"
#include "providers/auth_notifier.h"
#include "providers/rsvp_notifier.h"

const Provider<ApiClient> apiClientProvider{"apiClient", true, [](ProviderContainer &) {
                                                return std::make_unique<ApiClient>(
                                                    AppContext::network(),
                                                    QString::fromUtf8(BuildSettings::chatServerUrl));
                                            }};

// Builds on the API client provider's instance, read through the same container.
const Provider<AuthNotifier> authProvider{"auth", true, [](ProviderContainer &container) {
                                              return std::make_unique<AuthNotifier>(
                                                  container.read(apiClientProvider));
                                          }};

// Takes the preferences service from the registry rather than from the container, and does not use
// the API client provider at all.
const Provider<RsvpNotifier> rsvpProvider{"rsvp", true, [](ProviderContainer &) {
                                              return std::make_unique<RsvpNotifier>(
                                                  AppContext::network(),
                                                  AppContext::registry().lookup<Preferences>().service,
                                                  QString::fromUtf8(BuildSettings::chatServerUrl));
                                          }};
