/*
 * Decodes decimal references first, then hexadecimal ones, then each named entity in table order.
 * Each pass works on the output of the previous pass, and a reference that names no character
 * stays exactly as written.
 */
#include "utils/html_decoder.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

// Code points that are no character (surrogates, beyond U+10FFFF) keep the reference as written.
QString characterFor(qulonglong code, bool valid, const QString &reference)
{
    // Lone surrogates such as "&#xD800;" and code points above U+10FFFF are kept as literal text
    // rather than producing a broken string.
    if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return reference;
    const char32_t point = char32_t(code);
    return QString::fromUcs4(&point, 1);
}

QString replaceReferences(const QString &text, const QRegularExpression &pattern, int base)
{
    QString decoded;
    decoded.reserve(text.size());
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the unmatched text between the previous match and this one.
        decoded += QStringView(text).mid(last, match.capturedStart() - last);
        bool valid = false;
        // The pattern captures only digits of the given base, so `valid` turns false only when the
        // number overflows 64 bits, and such a reference is kept as written.
        const qulonglong code = match.captured(1).toULongLong(&valid, base);
        decoded += characterFor(code, valid, match.captured(0));
        last = match.capturedEnd();
    }
    // Adds the tail after the last match, or the whole text when nothing matched.
    decoded += QStringView(text).mid(last);
    return decoded;
}

// Order matters: "&amp;" first, so "&amp;lt;" ends as "<".
const std::array<std::pair<const char *, const char16_t *>, 24> namedEntities{{
    {"&amp;", u"&"},         {"&lt;", u"<"},         {"&gt;", u">"},         {"&quot;", u"\""},
    {"&apos;", u"'"},        {"&nbsp;", u"\u00A0"},  {"&ndash;", u"\u2013"}, {"&mdash;", u"\u2014"},
    {"&lsquo;", u"\u2018"},  {"&rsquo;", u"\u2019"}, {"&ldquo;", u"\u201C"}, {"&rdquo;", u"\u201D"},
    {"&hellip;", u"\u2026"}, {"&euro;", u"\u20AC"},  {"&copy;", u"\u00A9"},  {"&reg;", u"\u00AE"},
    {"&trade;", u"\u2122"},  {"&auml;", u"\u00E4"},  {"&ouml;", u"\u00F6"},  {"&uuml;", u"\u00FC"},
    {"&Auml;", u"\u00C4"},   {"&Ouml;", u"\u00D6"},  {"&Uuml;", u"\u00DC"},  {"&szlig;", u"\u00DF"},
}};

} // namespace

QString decodeHtml(const std::optional<QString> &text)
{
    // A missing text decodes to an empty string.
    if (!text)
        return {};
    if (text->isEmpty())
        return *text;

    static const QRegularExpression decimal(QStringLiteral("&#([0-9]+);"));
    static const QRegularExpression hexadecimal(QStringLiteral("&#x([0-9a-fA-F]+);"));

    QString decoded = replaceReferences(*text, decimal, 10);
    decoded = replaceReferences(decoded, hexadecimal, 16);
    // replace swaps every occurrence and is case-sensitive, so "&AMP;" stays as written.
    for (const auto &[entity, character] : namedEntities)
        decoded.replace(QLatin1StringView(entity), QString::fromUtf16(character));
    return decoded;
}
