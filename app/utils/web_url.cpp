/*
 * Parses the trimmed text leniently and keeps it only when it is valid, uses http or https, and
 * has a host.
 */
#include "utils/web_url.h"

std::optional<QUrl> webUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const bool web = url.scheme() == QLatin1StringView("http") || url.scheme() == QLatin1StringView("https");
    if (!url.isValid() || !web || url.host().isEmpty())
        return std::nullopt;
    return url;
}
