#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// A page of the web app in place of a map page the desktop does not have: its address is made
// once, from the web app's address and the page's path.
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
    };

    explicit DesktopWebMapFallbackState(Page page, QObject *parent = nullptr);

    // The web app's address, "/#" and the path, which gets a leading "/" when it has none.
    static QString addressFor(const QString &webAppUrl, const QString &path);

    QString title() const { return m_title; }
    QUrl address() const { return m_address; }
    bool showsWebView() const { return m_showsWebView; }

private:
    QString m_title;
    QUrl m_address;
    bool m_showsWebView;
};
