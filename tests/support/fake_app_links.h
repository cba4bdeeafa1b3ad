#pragma once

#include "platform/app_links.h"

// A link source for tests: the start link is set directly, later links come from `receive`.
class FakeAppLinks : public AppLinks
{
    Q_OBJECT
public:
    using AppLinks::AppLinks;

    std::optional<QString> initialLink() const override { return startLink; }
    void receive(const QString &link) { emit linkReceived(link); }

    std::optional<QString> startLink;
};
