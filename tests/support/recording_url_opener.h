#pragma once

#include "platform/url_opener.h"

#include <QList>
#include <QUrl>

// Records the addresses it is asked to open and opens nothing; answers `opens` (false: as where no
// browser can be started). With `endsWithError` the opener it pretends to start reports its failure
// from the event loop, as one that finds no browser.
class RecordingUrlOpener : public UrlOpener
{
    Q_OBJECT
public:
    using UrlOpener::UrlOpener;

    bool openUrl(const QUrl &url, std::function<void()> failed) override
    {
        opened.append(url);
        if (opens && endsWithError && failed)
            QMetaObject::invokeMethod(this, std::move(failed), Qt::QueuedConnection);
        return opens;
    }

    QList<QUrl> opened;
    bool opens = true;
    bool endsWithError = false;
};
