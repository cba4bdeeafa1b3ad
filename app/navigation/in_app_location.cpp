/*
 * Picks where a sign-in continues: `next` when it is a single-slash path, else the chats location.
 */
#include "navigation/in_app_location.h"

#include "navigation/app_locations.h"

QString inAppLocation(const std::optional<QString> &next)
{
    if (next && next->startsWith(QLatin1Char('/')) && !next->startsWith(QLatin1StringView("//")))
        return *next;
    return AppLocations::chats;
}
