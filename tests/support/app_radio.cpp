/*
 * Builds a radio for view tests: installRadio replaces the app-wide container's radio provider
 * with a factory for the real notifier, and AppRadio owns the network manager, server, API client,
 * preferences and fake-player handler that the factory captures by reference.
 */
#include "app_radio.h"

#include "app/app_context.h"
#include "fake_audio_streams.h"
#include "providers/app_providers.h"
#include "providers/radio_notifier.h"

namespace {

const QString nowhere = QStringLiteral("http://127.0.0.1:9");

} // namespace

// m_network is declared before m_server, and m_server before m_api, so each one is built before
// the member that takes it.
AppRadio::AppRadio()
    : m_server(m_network, nullptr, nowhere),
      m_handler(std::make_unique<FakeAudioStreamPlayer>(QStringLiteral("ua")))
{}

// For a base B, the table holds home B and the stations B/kellerfunk and B/bruchwelle.
RadioStationTable doubleRadioStations(const QString &base)
{
    return radioStations({.home = base,
                          .kellerfunk = base + QStringLiteral("/kellerfunk"),
                          .bruchwelle = base + QStringLiteral("/bruchwelle")});
}

void installRadio(ApiClient &api, RadioAudioHandler &handler, Preferences *preferences, const QString &base,
                  RadioNotifier::Timing timing)
{
    AppContext::providers().overrideWith(
        radioProvider, [&api, &handler, preferences, base, timing](ProviderContainer &) {
            return std::make_unique<RadioNotifier>(
                RadioNotifier::Dependencies{.api = api,
                                            .audioHandler = handler,
                                            .preferences = preferences,
                                            .stations = doubleRadioStations(base),
                                            .timing = timing});
        });
}

void AppRadio::install()
{
    installRadio(m_api, m_handler, &m_preferences, nowhere);
}
