#pragma once

#include <QSyntaxHighlighter>

// Draws the composer's Markdown while it is typed: each block of the field's document is one
// line, styled by its runs; the text itself is never changed.
class ComposerHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override;
};
