/*
 * Opens addresses through the desktop's handler process and stops leftover handlers at
 * destruction.
 */
#pragma once

#include "platform/url_opener.h"

class UrlOpenerService : public UrlOpener
{
    Q_OBJECT
public:
    using UrlOpener::UrlOpener;
    ~UrlOpenerService() override;

    bool openUrl(const QUrl &url, std::function<void()> failed) override;
};
