#include "services/url_opener_service.h"

#include <QDebug>
#include <QProcess>

// Through the desktop's handler, started with an argument list. Not through QDesktopServices:
// when it finds no browser it prints a warning with the whole address, and a sign-in address
// carries the attempt's state.
bool UrlOpenerService::openUrl(const QUrl &url)
{
    if (QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
        return true;
    qDebug().noquote() << "[UrlOpener] no desktop handler could be started for a" << url.scheme()
                       << "address";
    return false;
}
