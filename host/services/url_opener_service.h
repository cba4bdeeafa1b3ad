#pragma once

#include "platform/url_opener.h"

class UrlOpenerService : public UrlOpener
{
    Q_OBJECT
public:
    using UrlOpener::UrlOpener;

    bool openUrl(const QUrl &url) override;
};
