#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

using QueryItems = QList<QPair<QString, QString>>;

// One path segment, percent-encoded so that "/", "?" or "#" in a slug or id stay inside it.
// Letters, digits and -_.!~*'() are kept as they are.
QString encodePathSegment(const QString &segment);

// A whole address, percent-encoded as ECMAScript's encodeURI does: the address's own
// punctuation stays, and a "%" already in the text is encoded too.
QString encodeWholeUri(const QString &uri);

// A query value, percent-encoded; a "+" becomes %2B so servers do not read it as a blank.
QString encodeQueryValue(const QString &value);

// base + path (already encoded, starting with "/") + the encoded query.
QUrl buildUrl(const QString &base, const QString &encodedPath, const QueryItems &query = {});
