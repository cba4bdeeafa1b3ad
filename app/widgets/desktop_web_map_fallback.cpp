#include "widgets/desktop_web_map_fallback.h"

#include <QDebug>

DesktopWebMapFallbackState::DesktopWebMapFallbackState(Page page, QObject *parent)
    : QObject(parent), m_title(std::move(page.title)), m_address(addressFor(page.webAppUrl, page.path)),
      m_showsWebView(page.showsWebView)
{
    qDebug() << "[DesktopWebMapFallbackState]" << m_title << "at" << m_address.toString();
}

QString DesktopWebMapFallbackState::addressFor(const QString &webAppUrl, const QString &path)
{
    const QString rooted = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    return webAppUrl + QStringLiteral("/#") + rooted;
}
