#pragma once

#include "platform/app_links.h"

#include <utility>

// A link source for tests: the start link is set directly (and taken once), later links come
// from `receive`.
class FakeAppLinks : public AppLinks
{
    Q_OBJECT
public:
    using AppLinks::AppLinks;

    std::optional<QString> takeInitialLink() override { return std::exchange(startLink, std::nullopt); }
    void receive(const QString &link) { emit linkReceived(link); }

    std::optional<QString> startLink;
};
