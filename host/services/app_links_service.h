#pragma once

#include "platform/app_links.h"

// The desktop program takes no arguments and registers no link scheme: it was started with no
// link and receives none later.
class AppLinksService : public AppLinks
{
    Q_OBJECT
public:
    using AppLinks::AppLinks;

    std::optional<QString> initialLink() const override { return std::nullopt; }
};
