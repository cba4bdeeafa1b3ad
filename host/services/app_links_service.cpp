#include "services/app_links_service.h"

#include <QDebug>

AppLinksService::AppLinksService(std::optional<QString> initialLink, QObject *parent)
    : AppLinks(parent), m_initialLink(std::move(initialLink))
{}

std::optional<QString> AppLinksService::linkFromArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-')))
            return argument;
    }
    return std::nullopt;
}

void AppLinksService::receiveArguments(const QStringList &arguments)
{
    const std::optional<QString> link = linkFromArguments(arguments);
    if (!link)
        return;
    // A sign-in link carries a one-time code: the link itself stays out of the log.
    qDebug() << "[AppLinks] a later start handed over a link";
    emit linkReceived(*link);
}
