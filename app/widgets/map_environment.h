#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class MapResourceFetch;
class UrlOpener;

// What every map view of the program shares: the style, the fetcher that loads what the map pages
// name, the folder where the pages' web engine keeps its storage, the rule for the pages' requests
// and the opener for their links.
class MapEnvironment : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        QUrl styleUrl;
        // The map page's web storage lives below it.
        QString webDataFolder;
        QPointer<UrlOpener> opener;
        // Why no map can be shown here, or empty; tests that need no web page replace it.
        std::function<QString()> unavailableReason = &MapEnvironment::systemUnavailableReason;
    };

    static MapEnvironment &instance();

    explicit MapEnvironment(Config config, QObject *parent = nullptr);
    ~MapEnvironment() override;

    QUrl styleUrl() const { return m_config.styleUrl; }
    QString webDataFolder() const { return m_config.webDataFolder; }
    // Made with the first map that loads anything.
    MapResourceFetch &resources();

    QString unavailableReason() const;
    // Why this process cannot show a map (its platform draws without OpenGL, so the page would
    // have no WebGL), or empty.
    static QString systemUnavailableReason();
    // The page that draws every map.
    static QUrl pageUrl();
    // The page may load its own files, nothing else: the program fetches the rest for it.
    static bool allowsPageRequest(const QUrl &url);
    // The view may show the map page and nothing else.
    static bool allowsNavigation(const QUrl &url);
    // Opens a link of the map page (its attribution) in the browser; only http(s) links.
    bool openLink(const QUrl &url) const;

private:
    Config m_config;
    std::unique_ptr<MapResourceFetch> m_resources;
};
