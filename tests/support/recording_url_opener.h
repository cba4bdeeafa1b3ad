#pragma once

#include "platform/url_opener.h"

#include <QList>
#include <QUrl>

// Records the addresses it is asked to open and opens nothing; answers `opens` (false: as where no
// browser can be started).
class RecordingUrlOpener : public UrlOpener
{
    Q_OBJECT
public:
    using UrlOpener::UrlOpener;

    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return opens;
    }

    QList<QUrl> opened;
    bool opens = true;
};
