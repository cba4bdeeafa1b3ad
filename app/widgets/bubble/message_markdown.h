#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Turns the mention markup of a body ("@[Anna|u1]", "@[Anna]") into Markdown links reading "@Anna"
// whose target is the mention scheme followed by the percent-encoded id, or the name without one.
QString preprocessMessageBody(const QString &body);

// Makes every single line break outside fenced code a hard break, as members type them; every line
// ends in "\n".
QString keepLineBreaks(const QString &markdown);

// Whether Markdown renders within a few milliseconds: a body short enough, not crowded with
// emphasis marks, brackets or backticks (counted on every line, with a higher limit for lines of
// fenced code) and without large tables.
bool withinMarkdownBounds(const QString &markdown);

struct RenderedBody
{
    QString html;
    // Each link's target and the text it reads, in order.
    QList<QPair<QString, QString>> links;
};

// The body of a message as rich text for a text view: mentions linked, Markdown (GitHub dialect,
// raw HTML shown as typed) in the bubble's styles; a picture is a link to its address reading its
// alt text, nothing is fetched. A body beyond the Markdown bounds is shown as typed, without links.
RenderedBody renderMessageBody(const QString &body, bool isMe);
