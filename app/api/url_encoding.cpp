/*
 * These percent-encoding helpers build on QUrl::toPercentEncoding, which never encodes letters,
 * digits and -._~, and whose second argument names further characters to keep.
 */
#include "api/url_encoding.h"

QString encodePathSegment(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, QByteArrayLiteral("!*'()")));
}

QString encodeWholeUri(const QString &uri)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(uri, QByteArrayLiteral(";,/?:@&=+$!*'()#")));
}

QString encodeQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl buildUrl(const QString &base, const QString &encodedPath, const QueryItems &query)
{
    QString text = base;
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    text += encodedPath;
    QChar separator = QLatin1Char('?');
    for (const auto &[key, value] : query) {
        // Keys are encoded like values, and the first pair gets "?" while each later one gets "&".
        text += separator + encodeQueryValue(key) + QLatin1Char('=') + encodeQueryValue(value);
        separator = QLatin1Char('&');
    }
    return QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
}
