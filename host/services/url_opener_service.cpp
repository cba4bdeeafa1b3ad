#include "services/url_opener_service.h"

#include <QDesktopServices>

bool UrlOpenerService::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
