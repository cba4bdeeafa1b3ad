#pragma once

#include <QList>
#include <QString>

// How the composer's field draws one line of Markdown: the same characters, cut into runs that
// each carry a style. The markers stay visible; only their colour changes.
namespace ComposerMarkdown {

// The style a line gives to its text.
enum class LineStyle {
    None,
    Quote,
    Heading1,
    Heading2,
    Heading3,
};

// What a run is within its line.
enum class RunKind {
    Text,
    Marker,
    Strike,
    Bold,
    Italic,
    Code,
};

struct Run
{
    QString text;
    RunKind kind = RunKind::Text;
    LineStyle line = LineStyle::None;

    bool operator==(const Run &) const = default;
};

// The runs of one line (no "\n" in it); their texts joined give the line back. An empty line
// has no run.
QList<Run> lineRuns(const QString &line);

} // namespace ComposerMarkdown
