#include "app_radio.h"

#include "app/app_context.h"
#include "fake_audio_streams.h"
#include "providers/app_providers.h"
#include "providers/radio_notifier.h"

namespace {

const QString nowhere = QStringLiteral("http://127.0.0.1:9");

} // namespace

AppRadio::AppRadio()
    : m_server(m_network, nullptr, nowhere),
      m_handler(std::make_unique<FakeAudioStreamPlayer>(QStringLiteral("ua")))
{}

void AppRadio::install()
{
    AppContext::providers().overrideWith(radioProvider, [this](ProviderContainer &) {
        return std::make_unique<RadioNotifier>(
            RadioNotifier::Dependencies{.api = m_api,
                                        .audioHandler = m_handler,
                                        .preferences = &m_preferences,
                                        .stations = radioStations({.home = nowhere})});
    });
}
