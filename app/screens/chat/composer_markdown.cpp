/*
 * Cuts one composer line into styled runs. lineRuns first takes a line prefix (a quote, one to
 * three hashes, or a numbered or bullet marker) as a Marker run. appendInline then splits the rest
 * using four inline patterns. Each match becomes a marker, its content and a marker, and the
 * search goes on after it, so joining the runs gives the line back.
 */
#include "screens/chat/composer_markdown.h"

#include <QRegularExpression>

#include <array>

namespace ComposerMarkdown {
namespace {

struct InlinePattern
{
    QRegularExpression expression;
    RunKind kind;
    // Length of the opening and of the closing marker.
    qsizetype markerLength;
};

// Tried together; the earliest match wins, a tie goes to the earlier pattern.
const std::array<InlinePattern, 4> &inlinePatterns()
{
    // Static, so the expressions are compiled once per process.
    static const std::array<InlinePattern, 4> patterns{{
        {QRegularExpression(QStringLiteral(R"(~~([\s\S]+?)~~)")), RunKind::Strike, 2},
        {QRegularExpression(QStringLiteral(R"(\*\*([^*]+)\*\*|__([^_]+)__)")), RunKind::Bold, 2},
        {QRegularExpression(QStringLiteral(
             R"((?<!\*)\*(?!\*)([^*\n]+?)(?<!\*)\*(?!\*)|(?<!_)_(?!_)([^_\n]+?)(?<!_)_(?!_))")),
         RunKind::Italic, 1},
        {QRegularExpression(QStringLiteral(R"(`([^`\n]+)`)")), RunKind::Code, 1},
    }};
    return patterns;
}

void appendText(QList<Run> &runs, const QString &text, RunKind kind, LineStyle line)
{
    if (!text.isEmpty())
        runs.append({text, kind, line});
}

// Each match's content is not searched again; what follows it is.
void appendInline(QList<Run> &runs, QString text, LineStyle line)
{
    while (!text.isEmpty()) {
        const InlinePattern *winner = nullptr;
        QRegularExpressionMatch best;
        for (const InlinePattern &pattern : inlinePatterns()) {
            const QRegularExpressionMatch match = pattern.expression.match(text);
            // The strict less-than keeps the earlier pattern when two matches start at the same
            // place.
            if (match.hasMatch() && (!winner || match.capturedStart() < best.capturedStart())) {
                winner = &pattern;
                best = match;
            }
        }
        if (!winner) {
            appendText(runs, text, RunKind::Text, line);
            return;
        }
        const qsizetype start = best.capturedStart();
        const qsizetype length = best.capturedLength();
        const qsizetype marker = winner->markerLength;
        appendText(runs, text.left(start), RunKind::Text, line);
        runs.append({text.mid(start, marker), RunKind::Marker, line});
        // The content is the match minus both markers: for "**hi**" at 0, the length is 6 and the
        // marker 2, which gives "hi".
        runs.append({text.mid(start + marker, length - 2 * marker), winner->kind, line});
        runs.append({text.mid(start + length - marker, marker), RunKind::Marker, line});
        // Only the text after the match is searched again, so "**a *b* c**" gives bold "a *b* c"
        // with no italic inside.
        text = text.mid(start + length);
    }
}

} // namespace

QList<Run> lineRuns(const QString &line)
{
    static const QRegularExpression heading(QStringLiteral("^(#{1,3}) "));
    static const QRegularExpression numbered(QStringLiteral(R"(^(\d+\.) )"));
    static const QRegularExpression bullet(QStringLiteral("^([-*]) "));

    QList<Run> runs;
    // A lone ">" is a quote line with nothing after its marker.
    if (line.startsWith(QLatin1StringView("> ")) || line == QLatin1StringView(">")) {
        runs.append({line.left(2), RunKind::Marker, LineStyle::Quote});
        appendInline(runs, line.mid(2), LineStyle::Quote);
        return runs;
    }
    if (const QRegularExpressionMatch match = heading.match(line); match.hasMatch()) {
        const qsizetype hashes = match.capturedLength(1);
        // The expression allows one to three hashes, so any count other than 1 or 2 is 3. "#### x"
        // matches no heading and stays plain.
        const LineStyle style = hashes == 1   ? LineStyle::Heading1
                                : hashes == 2 ? LineStyle::Heading2
                                              : LineStyle::Heading3;
        runs.append({match.captured(0), RunKind::Marker, style});
        appendInline(runs, line.mid(match.capturedLength()), style);
        return runs;
    }
    // Numbered markers are tried before bullets. A leading "* " is taken as a bullet, not an
    // italic marker, since the prefix is cut off before the inline search.
    for (const QRegularExpression *list : {&numbered, &bullet}) {
        if (const QRegularExpressionMatch match = list->match(line); match.hasMatch()) {
            runs.append({match.captured(0), RunKind::Marker, LineStyle::None});
            appendInline(runs, line.mid(match.capturedLength()), LineStyle::None);
            return runs;
        }
    }
    appendInline(runs, line, LineStyle::None);
    return runs;
}

} // namespace ComposerMarkdown
