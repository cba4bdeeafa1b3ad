/*
 * Sets up the desktop web fallback for the venues page with its title, path, web app address and
 * view flag.
 */
#include "screens/places/locations_screen.h"

LocationsScreenState::LocationsScreenState(const QString &webAppUrl, bool showsWebView, QObject *parent)
    : QObject(parent), m_webPage({.title = QStringLiteral("Locations"),
                                  .path = QStringLiteral("/locations"),
                                  .webAppUrl = webAppUrl,
                                  .showsWebView = showsWebView})
{}
