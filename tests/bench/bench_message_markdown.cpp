// Measures a message body's rendering on adversarial Markdown: runs of emphasis marks, nested
// brackets and long links, 64 KB each, through the bubble's renderer. Beside it, Qt's Markdown
// importer alone on the same kind of text (what every body went through before the bounds), at
// sizes it finishes in reasonable time. Each figure is the median of the runs.
// Usage: QT_QPA_PLATFORM=offscreen bench_message_markdown

#include "widgets/bubble/message_markdown.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr qsizetype fullSize = 64 * 1024;
constexpr int runs = 9;

QString filled(const QString &piece, qsizetype size)
{
    return piece.repeated(size / piece.size() + 1).left(size);
}

struct Input
{
    const char *name;
    QString piece;
};

const QList<Input> &inputs()
{
    static const QList<Input> list{
        {"emphasis runs", QStringLiteral("*a")},
        {"mixed emphasis", QStringLiteral("**a_b~~c*")},
        {"nested brackets", QStringLiteral("[[a](")},
        {"long links",
         QStringLiteral("[x](https://e.example/") + QStringLiteral("a").repeated(200) + QStringLiteral(") ")},
        {"ordinary text", QStringLiteral("Moin! **Heute** Abend Konzert im _Keller_, wer kommt mit?\n")},
    };
    return list;
}

double medianMs(const std::function<void()> &work, int count)
{
    QList<double> figures;
    for (int run = 0; run < count; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        figures.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(figures.begin(), figures.end());
    return figures.at(figures.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::printf("%-16s %14s %14s %14s\n", "input", "64 KB now", "4 KB importer", "16 KB importer");
    for (const Input &input : inputs()) {
        const QString body = filled(input.piece, fullSize);
        const double now = medianMs([&] { renderMessageBody(body, false); }, runs);
        const auto importer = [&](qsizetype size) {
            const QString text = filled(input.piece, size);
            return medianMs(
                [&] {
                    QTextDocument document;
                    document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
                },
                1);
        };
        std::printf("%-16s %11.2f ms %11.1f ms %11.1f ms\n", input.name, now, importer(4 * 1024),
                    importer(16 * 1024));
    }
    // The most a body still rendered as Markdown can ask: just under the length bound, with the
    // most marks allowed, all of them emphasis.
    const QString bounded = QStringLiteral("*a").repeated(128) +
                            filled(QStringLiteral("Moin, wer kommt heute mit zum Konzert?\n"), 7000);
    std::printf("%-16s %11.2f ms (7 KB with 128 emphases, rendered as Markdown: %s)\n", "within bounds",
                medianMs([&] { renderMessageBody(bounded, false); }, runs),
                withinMarkdownBounds(keepLineBreaks(bounded)) ? "yes" : "no");
    return 0;
}
