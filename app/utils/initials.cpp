/*
 * Splits a name on runs of whitespace and takes the first grapheme of the first and last words, so
 * "anna maria schmidt" gives "AS".
 */
#include "utils/initials.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

QString initialOf(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // An empty text has no boundary after 0, so the whole empty text is returned.
    return text.left(end > 0 ? end : text.size()).toUpper();
}

QString initialsOf(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    if (words.size() == 1)
        return initialOf(words.first());
    return initialOf(words.first()) + initialOf(words.last());
}
