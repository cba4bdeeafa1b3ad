/*
 * Decides what the desktop web view of the map may load. It fixes the start address from the web
 * app URL and a route, and keeps the main frame on that site. Clicked links and user-opened
 * windows that lead elsewhere are handed to the opener.
 */
#include "widgets/desktop_web_map_fallback.h"

#include <QDebug>

namespace {

bool isWebAddress(const QUrl &url)
{
    return url.scheme() == QLatin1StringView("https") || url.scheme() == QLatin1StringView("http");
}

} // namespace

DesktopWebMapFallbackState::DesktopWebMapFallbackState(Page page, QObject *parent)
    : QObject(parent), m_title(std::move(page.title)), m_address(addressFor(page.webAppUrl, page.path)),
      m_showsWebView(page.showsWebView), m_opener(std::move(page.opener))
{
    qDebug() << "[DesktopWebMapFallbackState]" << m_title << "at" << m_address.toString();
}

QString DesktopWebMapFallbackState::addressFor(const QString &webAppUrl, const QString &path)
{
    // Both "map" and "/map" give <webAppUrl>/#/map, with the route placed after the hash.
    const QString rooted = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    return webAppUrl + QStringLiteral("/#") + rooted;
}

bool DesktopWebMapFallbackState::acceptNavigation(const QUrl &url, bool mainFrame, bool linkClicked) const
{
    if (!isWebAddress(url)) {
        qDebug().noquote() << "[DesktopWebMapFallbackState] navigation refused:" << url.scheme();
        return false;
    }
    // Subframes load freely. The main frame stays only on addresses that match the start address
    // in scheme, host and port, since path, query, fragment and user info are ignored.
    if (!mainFrame || url.matches(m_address, QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                                 QUrl::RemoveUserInfo))
        return true;
    if (linkClicked)
        openInBrowser(url);
    else
        qDebug().noquote() << "[DesktopWebMapFallbackState] navigation to another site refused:"
                           << url.host();
    return false;
}

void DesktopWebMapFallbackState::openWindow(const QUrl &url, bool userInitiated)
{
    if (userInitiated) {
        openInBrowser(url);
        return;
    }
    // A window opened without a click is refused every time but logged only once.
    if (!m_refusalLogged) {
        m_refusalLogged = true;
        qDebug().noquote() << "[DesktopWebMapFallbackState] window without a click refused:" << url.host();
    }
}

void DesktopWebMapFallbackState::openInBrowser(const QUrl &url) const
{
    if (!isWebAddress(url) || !m_opener) {
        qDebug().noquote() << "[DesktopWebMapFallbackState] window not opened:" << url.scheme();
        return;
    }
    m_opener->openUrl(url, {});
}
