/*
 * Keeps an address only when QUrl reads its scheme as http or https, in any letter case.
 */
#include "utils/web_address.h"

#include <QUrl>

std::optional<QString> webAddress(const std::optional<QString> &address)
{
    if (!address || address->isEmpty())
        return std::nullopt;
    const QString scheme = QUrl(*address).scheme().toLower();
    if (scheme != QLatin1StringView("https") && scheme != QLatin1StringView("http"))
        return std::nullopt;
    return address;
}
