#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A location such as "/chat/a%2Fb?title=Hallo%20Welt" split into its path, its percent-decoded
// path segments and its percent-decoded query values.
struct RouteLocation
{
    // The location as given.
    QString text;
    // The path as written, without query or fragment; "/" for an empty path.
    QString path;
    // Decoded segments; "/" has none. An encoded "/" stays inside its segment.
    QStringList segments;
    // Decoded query values; a "+" reads as a blank, and of a repeated key the last value counts.
    QHash<QString, QString> query;

    static RouteLocation parse(const QString &location);
};
