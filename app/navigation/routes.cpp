/*
 * Finds the first route in table order whose pattern fits a location, collecting ':name' segments
 * as path parameters and turning them into page inputs.
 */
#include "navigation/routes.h"

std::optional<QString> RouteParams::queryValue(const QString &key) const
{
    const auto found = query.constFind(key);
    if (found == query.constEnd())
        return std::nullopt;
    return *found;
}

RouteTable::RouteTable(QList<RouteDefinition> routes) : m_routes(std::move(routes)) {}

std::optional<RouteMatch> RouteTable::match(const RouteLocation &location,
                                            const std::optional<QString> &extra) const
{
    for (const RouteDefinition &route : m_routes) {
        // Empty pieces are skipped, so '/chat/:chatId' and 'chat/:chatId/' both give two segments.
        const QStringList pattern = route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pattern.size() != location.segments.size())
            continue;
        RouteParams params{.query = location.query, .extra = extra};
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            const QString &expected = pattern.at(i);
            const QString &actual = location.segments.at(i);
            // For example, pattern chat/:chatId against segments chat, 42 gives path {chatId: 42};
            // an empty segment never fills a parameter.
            if (!expected.startsWith(QLatin1Char(':')))
                matches = expected == actual;
            else if (actual.isEmpty())
                matches = false;
            else
                params.path.insert(expected.mid(1), actual);
        }
        if (matches)
            return RouteMatch{&route, route.inputs(params)};
    }
    return std::nullopt;
}
