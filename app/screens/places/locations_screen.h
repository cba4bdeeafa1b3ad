#pragma once

#include "widgets/desktop_web_map_fallback.h"

#include <QObject>
#include <QQmlEngine>

// The venues page ("/locations"): on the desktop the web app's venues page.
class LocationsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(DesktopWebMapFallbackState *webPage READ webPage CONSTANT)

public:
    LocationsScreenState(const QString &webAppUrl, bool showsWebView, QObject *parent = nullptr);

    DesktopWebMapFallbackState *webPage() { return &m_webPage; }

private:
    DesktopWebMapFallbackState m_webPage;
};
