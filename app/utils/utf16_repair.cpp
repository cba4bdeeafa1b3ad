/*
 * Replaces each lone UTF-16 surrogate with U+FFFD in a copy, reading the untouched original so
 * replacements never disturb the pairing checks.
 */
#include "utils/utf16_repair.h"

QString sanitizeUtf16(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    const QString &source = *text;
    QString repaired = source;
    const qsizetype length = source.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar unit = source.at(i);
        // A high surrogate followed by a low one is a valid pair; both are skipped together.
        if (unit.isHighSurrogate() && i + 1 < length && source.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (unit.isSurrogate())
            repaired[i] = QChar::ReplacementCharacter;
    }
    return repaired;
}
