/*
 * Turns the runs that ComposerMarkdown cuts from each line into character formats for a
 * QSyntaxHighlighter. lineFormat gives a line its colour and size. runFormat replaces that for
 * markers and code, and adds strike, bold or italic on top of the line's format for the other
 * runs. Fonts are merged with FontPropertiesSpecifiedOnly, so only the size, weight and italic set
 * here override the field's font.
 */
#include "screens/chat/composer_highlighter.h"

#include "screens/chat/composer_markdown.h"
#include "theme/app_theme.h"

#include <QFont>
#include <QTextCharFormat>

namespace {

using ComposerMarkdown::LineStyle;
using ComposerMarkdown::RunKind;

void setFont(QTextCharFormat &format, int pixelSize, QFont::Weight weight = QFont::Normal,
             bool italic = false)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    // Only the properties set above are applied; the family and the rest stay the field's.
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
}

// The line's own look; the field's (text colour, size 15) without one.
QTextCharFormat lineFormat(LineStyle line)
{
    QTextCharFormat format;
    format.setForeground(QColor::fromRgba(ThemeValues::text));
    switch (line) {
    case LineStyle::None:
        setFont(format, 15);
        break;
    case LineStyle::Quote:
        format.setForeground(QColor::fromRgba(ThemeValues::mutedText));
        setFont(format, 14, QFont::Normal, true);
        break;
    case LineStyle::Heading1:
        setFont(format, 20, QFont::Bold);
        break;
    case LineStyle::Heading2:
        setFont(format, 17, QFont::Bold);
        break;
    case LineStyle::Heading3:
        setFont(format, 15, QFont::Bold);
        break;
    }
    return format;
}

QTextCharFormat runFormat(const ComposerMarkdown::Run &run)
{
    // Markers and code ignore the line style. A heading's "# " stays at 15 px, and code stays at
    // 13 px in a monospace face, even inside a heading.
    if (run.kind == RunKind::Marker) {
        QTextCharFormat marker;
        marker.setForeground(QColor::fromRgba(ThemeValues::markdownMarker));
        setFont(marker, 15);
        return marker;
    }
    if (run.kind == RunKind::Code) {
        QTextCharFormat code;
        code.setForeground(QColor::fromRgba(ThemeValues::primary));
        code.setBackground(QColor::fromRgba(ThemeValues::markdownCodeFill));
        code.setFontFamilies({QStringLiteral("monospace")});
        code.setFontStyleHint(QFont::TypeWriter);
        setFont(code, 13);
        return code;
    }
    // Strike, bold and italic build on the line's format, so bold text in a Heading1 line keeps 20
    // px.
    QTextCharFormat format = lineFormat(run.line);
    if (run.kind == RunKind::Strike)
        format.setFontStrikeOut(true);
    else if (run.kind == RunKind::Bold)
        format.setFontWeight(QFont::Bold);
    else if (run.kind == RunKind::Italic)
        format.setFontItalic(true);
    return format;
}

} // namespace

void ComposerHighlighter::highlightBlock(const QString &text)
{
    int start = 0;
    for (const ComposerMarkdown::Run &run : ComposerMarkdown::lineRuns(text)) {
        const int length = int(run.text.size());
        // Plain text on a plain line is left unformatted so it keeps the field's own look. start
        // still advances past every run, which relies on the runs' texts adding up to the block.
        if (run.kind != RunKind::Text || run.line != LineStyle::None)
            setFormat(start, length, runFormat(run));
        start += length;
    }
}
