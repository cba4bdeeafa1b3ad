#pragma once

#include "platform/app_links.h"

#include <QStringList>

#include <utility>

// Links that open the program through its scheme: the one given on the command line at start,
// and each one that a later start hands over to the running program.
class AppLinksService : public AppLinks
{
    Q_OBJECT
public:
    explicit AppLinksService(std::optional<QString> initialLink = std::nullopt, QObject *parent = nullptr);

    // The link among a start's arguments (without the program's name): the first one that is
    // not an option.
    static std::optional<QString> linkFromArguments(const QStringList &arguments);

    std::optional<QString> takeInitialLink() override { return std::exchange(m_initialLink, std::nullopt); }
    // A later start's arguments: their link, if any, arrives as a later link.
    void receiveArguments(const QStringList &arguments);

private:
    std::optional<QString> m_initialLink;
};
