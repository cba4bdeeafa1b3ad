/*
 * Splits a location string into path, decoded segments and decoded query: the fragment is dropped
 * first, then the query is cut off at the first "?", and each piece is percent-decoded on its own.
 */
#include "navigation/route_location.h"

#include <QUrl>

namespace {

QString decode(QString text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

RouteLocation RouteLocation::parse(const QString &location)
{
    RouteLocation result{.text = location};
    QString rest = location;
    const qsizetype fragment = rest.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        rest.truncate(fragment);
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    const QString query = question >= 0 ? rest.mid(question + 1) : QString();
    result.path = question >= 0 ? rest.left(question) : rest;
    if (result.path.isEmpty())
        result.path = QStringLiteral("/");

    QString trimmed = result.path.mid(1);
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (!trimmed.isEmpty()) {
        // Splitting before decoding keeps an encoded slash inside its segment: "/chat/a%2Fb" gives
        // the segments "chat" and "a/b".
        for (const QString &segment : trimmed.split(QLatin1Char('/')))
            result.segments.append(decode(segment));
    }

    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        QString key = equals >= 0 ? pair.left(equals) : pair;
        QString value = equals >= 0 ? pair.mid(equals + 1) : QString();
        // Plus signs become blanks before decoding, so an encoded "%2B" still yields a literal
        // plus.
        key.replace(QLatin1Char('+'), QLatin1Char(' '));
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        result.query.insert(decode(key), decode(value));
    }
    return result;
}
