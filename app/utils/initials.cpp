#include "utils/initials.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

QString firstCharacter(const QString &word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    return word.left(end > 0 ? end : word.size()).toUpper();
}

} // namespace

QString initialsOf(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    if (words.size() == 1)
        return firstCharacter(words.first());
    return firstCharacter(words.first()) + firstCharacter(words.last());
}
