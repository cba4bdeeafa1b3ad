#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class UrlOpener;

// What every map view of the program shares: the style, the folder where the map page's web
// engine keeps its tile cache, the rule for the page's requests and the opener for its links.
class MapEnvironment : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        QUrl styleUrl;
        // The map page's HTTP cache and web storage live below it.
        QString webDataFolder;
        qint64 cacheMaxBytes = 64 * 1024 * 1024;
        QPointer<UrlOpener> opener;
        // Why no map can be shown here, or empty; tests that need no web page replace it.
        std::function<QString()> unavailableReason = &MapEnvironment::systemUnavailableReason;
    };

    static MapEnvironment &instance();

    explicit MapEnvironment(Config config, QObject *parent = nullptr);

    QUrl styleUrl() const { return m_config.styleUrl; }
    QString webDataFolder() const { return m_config.webDataFolder; }
    qint64 cacheMaxBytes() const { return m_config.cacheMaxBytes; }

    QString unavailableReason() const;
    // Why this process cannot show a map (its platform draws without OpenGL, so the page would
    // have no WebGL), or empty.
    static QString systemUnavailableReason();
    // The page that draws every map.
    static QUrl pageUrl();
    // The page may load its own files and anything over http(s), nothing else.
    static bool allowsPageRequest(const QUrl &url);
    // The view may show the map page and nothing else.
    static bool allowsNavigation(const QUrl &url);
    // Opens a link of the map page (its attribution) in the browser; only http(s) links.
    bool openLink(const QUrl &url) const;

private:
    Config m_config;
};
