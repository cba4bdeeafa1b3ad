/*
 * Tests ComposerMarkdown::lineRuns, which splits one line into text, marker and styled runs, each
 * tagged with a line style, and ComposerHighlighter, which formats a QTextDocument from those
 * runs. Expected runs are written as the compact strings built by described. A seeded random test
 * checks that the runs of any line are never empty and join back to the line exactly. The last
 * test reads the format ranges the highlighter left on each block.
 */
#include "screens/chat/composer_highlighter.h"
#include "screens/chat/composer_markdown.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <optional>

using ComposerMarkdown::LineStyle;
using ComposerMarkdown::Run;
using ComposerMarkdown::RunKind;

namespace {

// "M:**" is a marker, "B/h2:x" bold text of a second-level heading; runs joined by " | ".
QString described(const QList<Run> &runs)
{
    // A kind or line style missing from these tables would come out as an empty string through
    // value().
    static const QHash<RunKind, QString> kinds{{RunKind::Text, "T"},   {RunKind::Marker, "M"},
                                               {RunKind::Strike, "S"}, {RunKind::Bold, "B"},
                                               {RunKind::Italic, "I"}, {RunKind::Code, "C"}};
    static const QHash<LineStyle, QString> lines{{LineStyle::None, ""},
                                                 {LineStyle::Quote, "/q"},
                                                 {LineStyle::Heading1, "/h1"},
                                                 {LineStyle::Heading2, "/h2"},
                                                 {LineStyle::Heading3, "/h3"}};
    QStringList parts;
    for (const Run &run : runs)
        parts.append(kinds.value(run.kind) + lines.value(run.line) + ":" + run.text);
    // An empty list joins to an empty string, which the "empty" row expects.
    return parts.join(" | ");
}

// The highlighter's format of a character; none where it set none.
std::optional<QTextCharFormat> formatAt(const QTextBlock &block, int position)
{
    // Ranges are half-open: start is included and start + length is not. The first range covering
    // the position wins.
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (position >= range.start && position < range.start + range.length)
            return range.format;
    }
    return std::nullopt;
}

} // namespace

// The composer's Markdown: which runs a line becomes, that the field always shows its own
// characters, and the formats the field's document gets.
class TestComposerMarkdown : public QObject
{
    Q_OBJECT

private slots:
    void linesBecomeRuns_data();
    void linesBecomeRuns();
    void theDrawnTextIsAlwaysTheFieldsText();
    void theFieldsDocumentIsStyledByItsRuns();
};

void TestComposerMarkdown::linesBecomeRuns_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("runs");

    QTest::newRow("plain") << "hallo"
                           << "T:hallo";
    QTest::newRow("empty") << ""
                           << "";
    // Markers keep their characters as runs of their own, and the blank before them stays with the
    // text "a ".
    QTest::newRow("bold stars") << "a **b** c"
                                << "T:a  | M:** | B:b | M:** | T: c";
    QTest::newRow("bold underscores") << "__b__"
                                      << "M:__ | B:b | M:__";
    QTest::newRow("italic star") << "*i*"
                                 << "M:* | I:i | M:*";
    QTest::newRow("italic underscore") << "x _i_"
                                       << "T:x  | M:_ | I:i | M:_";
    // A single star next to an unclosed double opens no italic, so the whole line stays text.
    QTest::newRow("star beside double starts no italic") << "**x* y"
                                                         << "T:**x* y";
    QTest::newRow("lone star beside double") << "a *** b"
                                             << "T:a *** b";
    QTest::newRow("code") << "x `y z` w"
                          << "T:x  | M:` | C:y z | M:` | T: w";
    QTest::newRow("strike") << "~~weg~~!"
                            << "M:~~ | S:weg | M:~~ | T:!";
    // Inside bold, the underscores stay literal; spans do not nest.
    QTest::newRow("no nesting") << "**a _b_ c**"
                                << "M:** | B:a _b_ c | M:**";
    // The code span starts first, so the "**" inside it is code; scanning then resumes after its
    // closing backtick.
    QTest::newRow("earliest start wins") << "`**x**` **y**"
                                         << "M:` | C:**x** | M:` | T:  | M:** | B:y | M:**";
    QTest::newRow("each match, then what follows it") << "~~a~~ and __b__"
                                                      << "M:~~ | S:a | M:~~ | T: and  | M:__ | B:b | M:__";
    // The marker includes the blank, and every run of the line, inline spans too, carries the
    // heading style.
    QTest::newRow("heading 1") << "# Titel *x*"
                               << "M/h1:#  | T/h1:Titel  | M/h1:* | I/h1:x | M/h1:*";
    QTest::newRow("heading 2") << "## Zwei"
                               << "M/h2:##  | T/h2:Zwei";
    QTest::newRow("heading 3") << "### Drei"
                               << "M/h3:###  | T/h3:Drei";
    QTest::newRow("four hashes are no heading") << "#### Vier"
                                                << "T:#### Vier";
    QTest::newRow("hash without blank") << "#tag"
                                        << "T:#tag";
    QTest::newRow("quote") << "> zitat **b**"
                           << "M/q:>  | T/q:zitat  | M/q:** | B/q:b | M/q:**";
    // A lone ">" is a quote even without a blank, but ">x" is not.
    QTest::newRow("lone quote sign") << ">"
                                     << "M/q:>";
    QTest::newRow("quote sign and blank") << "> "
                                          << "M/q:> ";
    QTest::newRow("quote sign without blank") << ">x"
                                              << "T:>x";
    // The number, dot and blank form one marker, with no line style.
    QTest::newRow("numbered") << "12. Punkt"
                              << "M:12.  | T:Punkt";
    QTest::newRow("bullet dash") << "- `c`"
                                 << "M:-  | M:` | C:c | M:`";
    // A leading "* " is a bullet; the trailing star has no opener and stays text.
    QTest::newRow("bullet star") << "* eins*"
                                 << "M:*  | T:eins*";
    // Markers that never close stay plain text.
    QTest::newRow("unclosed markers") << "**a `b ~~c"
                                      << "T:**a `b ~~c";
}

void TestComposerMarkdown::linesBecomeRuns()
{
    QFETCH(QString, line);
    QFETCH(QString, runs);
    QCOMPARE(described(ComposerMarkdown::lineRuns(line)), runs);
}

void TestComposerMarkdown::theDrawnTextIsAlwaysTheFieldsText()
{
    // Every marker character, plus a letter, a non-ASCII letter and an emoji made of two UTF-16
    // units.
    const QStringList alphabet{"*", "_", "~", "`", "#", ">", "-", "1", ".", " ", "a", "\u00e4", "😀"};
    // The fixed seed makes the 20000 lines the same on each run, so a failure reproduces; the
    // failing line is printed.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 20000; ++round) {
        QString line;
        // Lengths 0 to 23, since the upper bound is exclusive, so empty lines are included.
        const int length = random.bounded(0, 24);
        for (int n = 0; n < length; ++n)
            line.append(alphabet.at(random.bounded(int(alphabet.size()))));
        const QList<Run> runs = ComposerMarkdown::lineRuns(line);
        QString drawn;
        for (const Run &run : runs) {
            // An empty run fails even when the joined text still matches.
            QVERIFY2(!run.text.isEmpty(), qPrintable(line));
            drawn += run.text;
        }
        QVERIFY2(drawn == line, qPrintable(QStringLiteral("%1 -> %2").arg(line, described(runs))));
    }
}

void TestComposerMarkdown::theFieldsDocumentIsStyledByItsRuns()
{
    // Three blocks: inline spans, a quote and a first-level heading.
    const QString text = QStringLiteral("a **b** `c`\n> q\n# H");
    QTextDocument document;
    document.setPlainText(text);
    ComposerHighlighter highlighter(&document);
    highlighter.rehighlight();
    // The highlighter only formats; it never changes the text.
    QCOMPARE(document.toPlainText(), text);

    const QTextBlock first = document.firstBlock();
    // Position 0 is the plain "a", which gets no range.
    QVERIFY(!formatAt(first, 0));
    // Position 2 is the first star of "**": marker grey. Position 4 is "b" (bold) and position 9
    // is "c" (code).
    QCOMPARE(formatAt(first, 2)->foreground().color(), QColor(0x5A, 0x5A, 0x5A));
    QCOMPARE(formatAt(first, 4)->fontWeight(), int(QFont::Bold));
    // value_or lets a missing range fail on the comparison instead of on dereferencing.
    const QTextCharFormat code = formatAt(first, 9).value_or(QTextCharFormat());
    QCOMPARE(code.foreground().color(), QColor(0xDC, 0x00, 0x00));
    QCOMPARE(code.background().color(), QColor(0x25, 0x25, 0x25));
    QCOMPARE(code.font().pixelSize(), 13);

    // Position 2 of "> q" is the "q".
    const QTextCharFormat quote = formatAt(first.next(), 2).value_or(QTextCharFormat());
    QVERIFY(quote.fontItalic());
    QCOMPARE(quote.font().pixelSize(), 14);
    QCOMPARE(quote.foreground().color(), QColor(0x88, 0x88, 0x88));
    // Position 2 of "# H" is the "H", drawn at heading size.
    QCOMPARE(formatAt(first.next().next(), 2).value_or(QTextCharFormat()).font().pixelSize(), 20);
}

QTEST_GUILESS_MAIN(TestComposerMarkdown)
#include "tst_composer_markdown.moc"
