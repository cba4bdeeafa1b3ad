#pragma once

#include "api/api_client.h"
#include "api/app_server.h"
#include "memory_preferences.h"
#include "models/radio_station.h"
#include "providers/radio_notifier.h"
#include "services/radio/radio_audio_handler.h"

#include <QNetworkAccessManager>

// A radio for the app-wide container, as the program always has one: the real notifier over a
// stream player that plays nothing, asking an address where nothing answers. For view tests that
// show the shell, whose mini bar reads the radio; it must outlive every view of the test.
// The three stations as the test double serves them below `base`.
RadioStationTable doubleRadioStations(const QString &base);

// Makes the app-wide radio the real notifier over `handler`, with the stations below `base`.
// Everything passed must outlive every reader of the radio.
void installRadio(ApiClient &api, RadioAudioHandler &handler, Preferences *preferences, const QString &base,
                  RadioNotifier::Timing timing = {});

class AppRadio
{
public:
    AppRadio();

    // Hands the radio to the app-wide container; call before any view reads it.
    void install();

private:
    QNetworkAccessManager m_network;
    AppServer m_server;
    ApiClient m_api{m_server};
    MemoryPreferences m_preferences;
    RadioAudioHandler m_handler;
};
