#pragma once

#include "platform/url_opener.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

// The system browser of sign-in tests: it loads an opened address and follows its redirects as a
// browser would, and keeps the page it ends on. It can also stay idle (the member never comes
// back), swap the PKCE challenge on the way (so the verifier no longer matches), be missing, or
// start an opener that finds no browser and ends with an error.
class TestBrowser : public UrlOpener
{
    Q_OBJECT
public:
    enum class Behaviour { Follow, StayIdle, SwapChallenge, Missing, OpenerFails };

    using UrlOpener::UrlOpener;

    bool openUrl(const QUrl &url, std::function<void()> failed) override;
    // Loads an address now, whatever the behaviour.
    void load(const QUrl &url);

    Behaviour behaviour = Behaviour::Follow;
    // Every address it was asked to open.
    QList<QUrl> opened;
    // Where the last load ended, with its status and text.
    QUrl lastUrl;
    int lastStatus = 0;
    QNetworkReply::NetworkError lastError = QNetworkReply::NoError;
    QString lastPage;

signals:
    void pageLoaded();

private:
    QNetworkAccessManager m_network;
};
