/*
 * Trims the text, parses it strictly and supplies an https scheme when none is given. It then
 * accepts only web addresses with a host, or mailto addresses when they are permitted.
 */
#include "utils/external_link.h"

namespace {

std::optional<QUrl> parsed(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> externalLinkUrl(const QString &text, MailLinks mail)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    std::optional<QUrl> url = parsed(trimmed);
    // A bare "example.org/x" parses as a relative path with no scheme, so the second parse turns
    // it into a web address.
    if (url && url->scheme().isEmpty())
        url = parsed(QStringLiteral("https://") + trimmed);
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme();
    // A web scheme without a host, such as "https:foo", is refused.
    const bool web = (scheme == QLatin1StringView("https") || scheme == QLatin1StringView("http")) &&
                     !url->host().isEmpty();
    const bool mailTo =
        mail == MailLinks::Allowed && scheme == QLatin1StringView("mailto") && !url->path().isEmpty();
    if (!web && !mailTo)
        return std::nullopt;
    return url;
}
