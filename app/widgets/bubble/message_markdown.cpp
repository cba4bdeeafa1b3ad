#include "widgets/bubble/message_markdown.h"

#include "theme/app_theme.h"
#include "widgets/bubble/message_link.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int paragraphPixels = 15;
constexpr int codePixels = 13;
constexpr int quotePixels = 14;
constexpr int lineHeightPercent = 140;
constexpr int blockGap = 4;
constexpr int listIndent = 16;
// Qt's Markdown importer takes time quadratic in the emphasis marks and brackets of a paragraph,
// and every emphasis or link it makes costs the document a fragment; a body beyond either bound is
// shown as typed, which keeps every body within a few milliseconds.
constexpr qsizetype markdownLengthLimit = 8000;
constexpr int markLimit = 256;
// Every line counts. Fenced code is full of brackets and not parsed for emphasis, so its lines
// have a limit of their own; should a line be taken for code that the importer reads as text
// after all, its marks are still bounded.
constexpr int fencedMarkLimit = 512;
// Every table cell is a block of its own to import and lay out.
constexpr int cellLimit = 96;

// A run of text without a break costs the line breaker time on every line it fills that grows
// with the run's length; an invisible break every so many characters keeps long words cheap.
constexpr int breakEvery = 24;
constexpr QChar zeroWidthSpace(0x200B);

// "@[Name|id]" or "@[Name]".
const QRegularExpression &mentionPattern()
{
    static const QRegularExpression mention(QStringLiteral(R"(@\[([^\]|]+)(?:\|([^\]]*))?\])"));
    return mention;
}

// Fenced code as the importer reads it, line by line. A fence opens only at the very start of a
// line (indented, it may belong to a list item or be indented code) and closes only on a line of
// its own mark, at least as long, indented by at most three blanks, with nothing after it.
class FenceTracker
{
public:
    // Whether `line`, the next line, is fenced code or one of its fences.
    bool feed(QStringView line)
    {
        if (m_length == 0) {
            const qsizetype run = markRun(line, 0);
            if (run < 3)
                return false;
            // A backtick fence's info text holds no backtick.
            if (line.front() == QLatin1Char('`') && line.sliced(run).contains(QLatin1Char('`')))
                return false;
            m_mark = line.front();
            m_length = run;
            return true;
        }
        qsizetype indent = 0;
        while (indent < line.size() && indent < 4 && line.at(indent) == QLatin1Char(' '))
            ++indent;
        if (indent < 4 && line.sliced(indent).startsWith(m_mark)) {
            const qsizetype run = markRun(line, indent);
            if (run >= m_length && onlyBlanks(line.sliced(indent + run)))
                m_length = 0;
        }
        return true;
    }

private:
    // The fence marks starting at `from`: backticks or tildes, not mixed.
    static qsizetype markRun(QStringView line, qsizetype from)
    {
        if (from >= line.size() || (line.at(from) != QLatin1Char('`') && line.at(from) != QLatin1Char('~')))
            return 0;
        qsizetype end = from;
        while (end < line.size() && line.at(end) == line.at(from))
            ++end;
        return end - from;
    }

    static bool onlyBlanks(QStringView text)
    {
        return std::all_of(text.begin(), text.end(),
                           [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
    }

    QChar m_mark;
    // Outside fenced code: 0.
    qsizetype m_length = 0;
};

// Pictures come from other members: none is fetched. Each becomes a link to its address that reads
// its alt text, which the importer hands over in parts, one picture character per part.
void picturesAsLinks(QTextDocument &document)
{
    struct Picture
    {
        int position = 0;
        int length = 0;
        QString address;
        QString altText;
    };
    QList<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString part = image.property(QTextFormat::ImageAltText).toString();
            // Equal parts of one picture share a fragment.
            const QString altText = part.repeated(fragment.length());
            Picture *last = pictures.isEmpty() ? nullptr : &pictures.last();
            if (last && last->position + last->length == fragment.position() &&
                last->address == image.name()) {
                last->length += fragment.length();
                last->altText += altText;
                continue;
            }
            pictures.append({.position = fragment.position(),
                             .length = fragment.length(),
                             .address = image.name(),
                             .altText = altText});
        }
    }
    for (auto it = pictures.crbegin(); it != pictures.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(it->address);
        cursor.insertText(it->altText, link);
    }
}

// Puts a break opportunity into every run of more than `breakEvery` characters without one,
// between whole characters as drawn.
void breakLongRuns(QTextDocument &document)
{
    QList<int> positions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        int run = 0;
        for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary()) {
            const QChar last = text.at(at - 1);
            if (last.isSpace() || last == zeroWidthSpace) {
                run = 0;
                continue;
            }
            if (++run == breakEvery && at < text.size()) {
                positions.append(block.position() + int(at));
                run = 0;
            }
        }
    }
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.insertText(QString(zeroWidthSpace));
    }
    cursor.endEditBlock();
}

void styleBlock(QTextCursor &cursor, const QTextBlock &block, bool isMe)
{
    QTextBlockFormat format = block.blockFormat();
    format.setLineHeight(lineHeightPercent, QTextBlockFormat::ProportionalHeight);
    format.setTopMargin(0);
    format.setBottomMargin(blockGap);
    const bool codeBlock = format.hasProperty(QTextFormat::BlockCodeFence);
    const bool quote = format.hasProperty(QTextFormat::BlockQuoteLevel);
    if (codeBlock)
        format.setBackground(AppTheme::field());
    if (quote) {
        QColor shade = AppTheme::field();
        shade.setAlphaF(0.4);
        format.setBackground(shade);
    }
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);

    const QColor text = isMe ? AppTheme::onPrimary() : AppTheme::text();
    const QColor link = isMe ? AppTheme::onPrimary() : AppTheme::primary();
    // What every fragment gets, merged over the block at once: a call per fragment costs time
    // that grows with the fragments already styled, and emphasis makes a fragment per mark.
    QTextCharFormat common;
    common.setForeground(text);
    if (!format.hasProperty(QTextFormat::HeadingLevel))
        common.setProperty(QTextFormat::FontPixelSize, paragraphPixels);
    if (codeBlock) {
        common.setFontFamilies({QStringLiteral("monospace")});
        common.setProperty(QTextFormat::FontPixelSize, codePixels);
    }
    if (quote) {
        common.setFontItalic(true);
        common.setProperty(QTextFormat::FontPixelSize, quotePixels);
    }
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(common);

    // Links and inline code on top. Collected first: merging splits the fragments being walked.
    QList<QPair<QTextFragment, QTextCharFormat>> special;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat chars = it.fragment().charFormat();
        QTextCharFormat extra;
        if (chars.isAnchor()) {
            extra.setForeground(link);
            extra.setFontUnderline(true);
        }
        if (!codeBlock && chars.fontFixedPitch()) {
            extra.setFontFamilies({QStringLiteral("monospace")});
            extra.setProperty(QTextFormat::FontPixelSize, quote ? quotePixels : codePixels);
            extra.setForeground(AppTheme::primary());
            extra.setBackground(AppTheme::field());
        }
        if (!extra.properties().isEmpty())
            special.append({it.fragment(), extra});
    }
    for (const auto &[fragment, extra] : std::as_const(special)) {
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(extra);
    }
}

bool isInlineMark(QChar c)
{
    switch (c.unicode()) {
    case '*':
    case '_':
    case '~':
    case '`':
    case '[':
    case ']':
    case '(':
    case ')':
    case '<':
    case '>':
        return true;
    default:
        return false;
    }
}

// Mentions read "@Name" as in rendered bodies, without their links.
QString withPlainMentions(const QString &body)
{
    QString result = body;
    return result.replace(mentionPattern(), QStringLiteral("@\\1"));
}

RenderedBody renderPlainBody(const QString &body, bool isMe)
{
    QTextDocument document;
    // One block with line breaks: styled once, whatever the number of lines.
    document.setPlainText(withPlainMentions(body).replace(QLatin1Char('\n'), QChar::LineSeparator));
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        styleBlock(cursor, block, isMe);
    breakLongRuns(document);
    return {.html = document.toHtml(), .links = {}};
}

} // namespace

bool withinMarkdownBounds(const QString &markdown)
{
    if (markdown.size() > markdownLengthLimit)
        return false;
    int marks = 0;
    int fencedMarks = 0;
    int cells = 0;
    FenceTracker fences;
    for (const QStringView line : QStringView(markdown).split(QLatin1Char('\n'))) {
        const bool fenced = fences.feed(line);
        int &count = fenced ? fencedMarks : marks;
        const int limit = fenced ? fencedMarkLimit : markLimit;
        for (const QChar c : line) {
            if (isInlineMark(c) && ++count > limit)
                return false;
        }
        // A line with a pipe may be a table row, with one cell more than it has pipes.
        const qsizetype pipes = line.count(QLatin1Char('|'));
        if (!fenced && pipes > 0 && (cells += int(pipes) + 1) > cellLimit)
            return false;
    }
    return true;
}

QString preprocessMessageBody(const QString &body)
{
    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : mentionPattern().globalMatch(body)) {
        result += body.mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        const QString id = match.captured(2);
        const QString target = QString::fromLatin1(QUrl::toPercentEncoding(id.isEmpty() ? name : id));
        result +=
            QStringLiteral("[@") + name + QStringLiteral("](") + mentionScheme + target + QLatin1Char(')');
        last = match.capturedEnd();
    }
    result += body.mid(last);
    return result;
}

QString keepLineBreaks(const QString &markdown)
{
    // The importer ends a line at any of the three line ends.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = markdown.split(lineEnd);
    QList<bool> fenced;
    FenceTracker fences;
    for (const QString &line : std::as_const(lines))
        fenced.append(fences.feed(line));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!fenced.at(i) && !fenced.at(i + 1) && !lines.at(i).trimmed().isEmpty() &&
            !lines.at(i + 1).trimmed().isEmpty())
            lines[i] += QStringLiteral("  ");
    }
    return lines.join(QLatin1Char('\n'));
}

RenderedBody renderMessageBody(const QString &body, bool isMe)
{
    const QString markdown = keepLineBreaks(preprocessMessageBody(body));
    if (!withinMarkdownBounds(markdown))
        return renderPlainBody(body, isMe);
    QTextDocument document;
    document.setIndentWidth(listIndent);
    document.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                   QTextDocument::MarkdownNoHTML));
    picturesAsLinks(document);
    QTextCursor cursor(&document);
    RenderedBody rendered;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        styleBlock(cursor, block, isMe);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                rendered.links.append({format.anchorHref(), it.fragment().text()});
        }
    }
    breakLongRuns(document);
    rendered.html = document.toHtml();
    return rendered;
}
