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
    rendered.html = document.toHtml();
    return rendered;
}
