#pragma once

#include "platform/app_links.h"

#include <QStringList>

// Links that open the program through its scheme: the one given on the command line at start.
class AppLinksService : public AppLinks
{
    Q_OBJECT
public:
    explicit AppLinksService(std::optional<QString> initialLink = std::nullopt, QObject *parent = nullptr);

    // The link among the program's arguments: the first one that is not an option.
    static std::optional<QString> linkFromArguments(const QStringList &arguments);

    std::optional<QString> initialLink() const override { return m_initialLink; }

private:
    std::optional<QString> m_initialLink;
};
