#include "services/app_links_service.h"

AppLinksService::AppLinksService(std::optional<QString> initialLink, QObject *parent)
    : AppLinks(parent), m_initialLink(std::move(initialLink))
{}

std::optional<QString> AppLinksService::linkFromArguments(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments.at(i).startsWith(QLatin1Char('-')))
            return arguments.at(i);
    }
    return std::nullopt;
}
