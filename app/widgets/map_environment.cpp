/*
 * Holds what map bridges share: the lazily made fetcher for the page's resources, the reason a map
 * cannot run, and the rules for what the map page may load, navigate to, or open outside.
 */
#include "widgets/map_environment.h"

#include "platform/url_opener.h"
#include "utils/web_url.h"
#include "widgets/map_resource_fetch.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {
const QString pageFolder = QStringLiteral("/map/");
// Qt's own copy of the web channel's page side.
const QString channelScript = QStringLiteral("/qtwebchannel/qwebchannel.js");
} // namespace

MapEnvironment::MapEnvironment(Config config, QObject *parent) : QObject(parent), m_config(std::move(config))
{}

MapEnvironment::~MapEnvironment() = default;

MapResourceFetch &MapEnvironment::resources()
{
    // Made on first use with a default config.
    if (!m_resources)
        m_resources = std::make_unique<MapResourceFetch>(MapResourceFetch::Config{});
    return *m_resources;
}

QString MapEnvironment::unavailableReason() const
{
    // With no reason function configured, maps count as available.
    return m_config.unavailableReason ? m_config.unavailableReason() : QString();
}

QString MapEnvironment::systemUnavailableReason()
{
    // WebGL in the page needs Qt Quick drawing with OpenGL, so offscreen, minimal and other
    // graphics APIs are refused.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1StringView("offscreen") || platform == QLatin1StringView("minimal"))
        return QStringLiteral("the %1 platform has no OpenGL for web pages").arg(platform);
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return QStringLiteral("Qt Quick does not draw with OpenGL, so web pages get no WebGL");
    return {};
}

QUrl MapEnvironment::pageUrl()
{
    return QUrl(QStringLiteral("qrc:") + pageFolder + QStringLiteral("map.html"));
}

bool MapEnvironment::allowsPageRequest(const QUrl &url)
{
    if (url.scheme() != QLatin1StringView("qrc") || !url.host().isEmpty())
        return false;
    // Normalizing first keeps a path such as /map/../x out of the folder, since it becomes /x.
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path();
    return path.startsWith(pageFolder) || path == channelScript;
}

bool MapEnvironment::allowsNavigation(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment) == pageUrl();
}

bool MapEnvironment::openLink(const QUrl &url) const
{
    // Links other than http(s) are refused before any opener is asked.
    if (!webUrl(url.toString(QUrl::FullyEncoded))) {
        qDebug().noquote() << "[Map] link not opened, not http(s):" << url.scheme();
        return false;
    }
    if (!m_config.opener) {
        qDebug() << "[Map] link not opened, no URL opener";
        return false;
    }
    return m_config.opener->openUrl(url, {});
}
