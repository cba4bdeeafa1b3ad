#pragma once

#include "platform/url_opener.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// A page of the web app in place of a map page the desktop does not have: its address is made
// once, from the web app's address and the page's path. The view stays on the web app's site:
// other web addresses go to the browser, every other scheme is refused.
class DesktopWebMapFallbackState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that shows it")
    // Not shown; names the page in diagnostics.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl address READ address CONSTANT)
    // False where no web engine runs (offscreen tests): the page stays empty.
    Q_PROPERTY(bool showsWebView READ showsWebView CONSTANT)

public:
    struct Page
    {
        QString title;
        QString path;
        QString webAppUrl;
        bool showsWebView = true;
        // Opens links to other sites in the browser.
        QPointer<UrlOpener> opener;
    };

    explicit DesktopWebMapFallbackState(Page page, QObject *parent = nullptr);

    // The web app's address, "/#" and the path, which gets a leading "/" when it has none.
    static QString addressFor(const QString &webAppUrl, const QString &path);

    // Whether the view may go to `url`: the main frame only on the web app's origin, frames
    // inside the page on web addresses. A clicked link to another web address opens in the
    // browser instead.
    Q_INVOKABLE bool acceptNavigation(const QUrl &url, bool mainFrame, bool linkClicked) const;
    // A page's request for a new window: web addresses open in the browser, but only when the
    // member asked for it (a click or a key); a script's own request is refused, and logged the
    // first time.
    Q_INVOKABLE void openWindow(const QUrl &url, bool userInitiated);

    QString title() const { return m_title; }
    QUrl address() const { return m_address; }
    bool showsWebView() const { return m_showsWebView; }

private:
    void openInBrowser(const QUrl &url) const;

    QString m_title;
    QUrl m_address;
    bool m_showsWebView;
    QPointer<UrlOpener> m_opener;
    bool m_refusalLogged = false;
};
