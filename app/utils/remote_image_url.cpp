/*
 * Resolves image addresses from the server under two rules: a careful normalization, and a plain
 * prefixing with the site base.
 */
#include "utils/remote_image_url.h"

std::optional<QString> normalizeRemoteImageUrl(const std::optional<QString> &url, const QString &baseUrl)
{
    const QString trimmed = url.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(u"http://", Qt::CaseInsensitive) ||
        trimmed.startsWith(u"https://", Qt::CaseInsensitive))
        return trimmed;
    if (trimmed.startsWith(u"//"))
        return QStringLiteral("https:") + trimmed;
    QString base = baseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    if (trimmed.startsWith(u'/'))
        return base + trimmed;
    return base + u'/' + trimmed;
}

std::optional<QString> prefixedSiteImageUrl(const std::optional<QString> &url, const QString &baseUrl)
{
    if (!url || url->trimmed().isEmpty())
        return std::nullopt;
    if (url->startsWith(u"http"))
        return *url;
    return baseUrl + *url;
}
