/*
 * Pulls the one-time code out of a sign-in link: first from the link's own query, then, one level
 * deep, from the URL carried in its "link" parameter. Each URL must parse in strict mode.
 */
#include "services/email_sign_in_link.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

std::optional<QString> codeOf(const QUrlQuery &query)
{
    const QString code = query.queryItemValue(QStringLiteral("oobCode"), QUrl::FullyDecoded);
    // Mode must be exactly "signIn" and the code non-empty; any other combination gives none.
    if (query.queryItemValue(QStringLiteral("mode"), QUrl::FullyDecoded) != QLatin1StringView("signIn") ||
        code.isEmpty())
        return std::nullopt;
    return code;
}

} // namespace

std::optional<QString> emailSignInCode(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QUrlQuery query(url);
    if (const std::optional<QString> code = codeOf(query))
        return code;
    const QUrl inner(query.queryItemValue(QStringLiteral("link"), QUrl::FullyDecoded), QUrl::StrictMode);
    if (!inner.isValid())
        return std::nullopt;
    return codeOf(QUrlQuery(inner));
}
