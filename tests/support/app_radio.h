#pragma once

#include "api/api_client.h"
#include "api/app_server.h"
#include "memory_preferences.h"
#include "services/radio_audio_handler.h"

#include <QNetworkAccessManager>

// A radio for the app-wide container, as the program always has one: the real notifier over a
// stream player that plays nothing, asking an address where nothing answers. For view tests that
// show the shell, whose mini bar reads the radio; it must outlive every view of the test.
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
