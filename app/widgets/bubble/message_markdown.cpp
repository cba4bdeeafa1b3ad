#include "widgets/bubble/message_markdown.h"

#include "theme/app_theme.h"
#include "widgets/bubble/message_link.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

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

// "@[Name|id]" or "@[Name]".
const QRegularExpression &mentionPattern()
{
    static const QRegularExpression mention(QStringLiteral(R"(@\[([^\]|]+)(?:\|([^\]]*))?\])"));
    return mention;
}

bool isFence(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1StringView("```")) || trimmed.startsWith(QLatin1StringView("~~~"));
}

bool isWebAddress(const QString &address)
{
    const QString scheme = QUrl(address).scheme();
    return scheme == QLatin1StringView("https") || scheme == QLatin1StringView("http");
}

// Pictures come from other members: only web addresses load.
void dropLocalImages(QTextDocument &document)
{
    QList<int> positions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && !isWebAddress(format.toImageFormat().name()))
                positions.append(fragment.position());
        }
    }
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(*it);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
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
    // Collected first: setting a format merges and splits the fragments being walked.
    QList<QTextFragment> fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        fragments.append(it.fragment());
    for (const QTextFragment &fragment : std::as_const(fragments)) {
        QTextCharFormat chars = fragment.charFormat();
        const bool inlineCode = !codeBlock && chars.fontFixedPitch();
        chars.setForeground(text);
        if (chars.fontPointSize() <= 0 && !block.blockFormat().hasProperty(QTextFormat::HeadingLevel))
            chars.setProperty(QTextFormat::FontPixelSize, paragraphPixels);
        if (chars.isAnchor()) {
            chars.setForeground(link);
            chars.setFontUnderline(true);
        }
        if (inlineCode || codeBlock) {
            chars.setFontFamilies({QStringLiteral("monospace")});
            chars.setProperty(QTextFormat::FontPixelSize, codePixels);
        }
        if (inlineCode) {
            chars.setForeground(AppTheme::primary());
            chars.setBackground(AppTheme::field());
        }
        if (quote) {
            chars.setFontItalic(true);
            chars.setProperty(QTextFormat::FontPixelSize, quotePixels);
        }
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(chars);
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
    return {.html = document.toHtml(), .links = {}};
}

} // namespace

bool withinMarkdownBounds(const QString &markdown)
{
    if (markdown.size() > markdownLengthLimit)
        return false;
    int marks = 0;
    bool inFence = false;
    for (const QStringView line : QStringView(markdown).split(QLatin1Char('\n'))) {
        if (isFence(line)) {
            inFence = !inFence;
            continue;
        }
        // Code is not parsed for emphasis or links.
        if (inFence)
            continue;
        for (const QChar c : line) {
            if (isInlineMark(c) && ++marks > markLimit)
                return false;
        }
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
    QStringList lines = markdown.split(QLatin1Char('\n'));
    bool inFence = false;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (isFence(lines[i])) {
            inFence = !inFence;
            continue;
        }
        const bool nextIsBlank = lines[i + 1].trimmed().isEmpty();
        if (!inFence && !lines[i].trimmed().isEmpty() && !nextIsBlank && !isFence(lines[i + 1]))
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
    dropLocalImages(document);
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
    rendered.html = document.toHtml();
    return rendered;
}
