// Times a message body of about 8 KB per class of adversarial Markdown through the bubble's
// renderer and a rich text item laid out as the bubble's, and says whether the body came out as
// Markdown or as typed. Each class runs twice: filled to the end with its pattern, and with only
// as much of it as still renders as Markdown, the rest ordinary text. Each figure is the median of
// the runs.
// Usage: QT_QPA_PLATFORM=offscreen bench_message_markdown

#include "widgets/bubble/message_markdown.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The longest Markdown a body may become and still render as Markdown.
constexpr qsizetype bodySize = 8000;
constexpr int runs = 9;

QString filled(const QString &piece, qsizetype size)
{
    if (size <= 0)
        return {};
    return piece.repeated(size / piece.size() + 1).left(size);
}

QString nestedList(qsizetype size)
{
    QString list;
    for (int depth = 0; list.size() < size; ++depth)
        list += QStringLiteral("  ").repeated(depth) + QStringLiteral("- a\n");
    return list.left(size);
}

QString markdownOf(const QString &body)
{
    return keepLineBreaks(preprocessMessageBody(body));
}

// A body of one class: `head`, then the pattern, then `tail`.
struct Input
{
    const char *name;
    QString head;
    std::function<QString(qsizetype)> pattern;
    QString tail;

    // The head, `count` characters of the pattern, ordinary text up to the size and the tail.
    QString body(qsizetype count) const
    {
        const QString start = head + pattern(count);
        const QString ordinary = QStringLiteral("Moin, wer kommt heute mit zum Konzert? ");
        qsizetype fill = bodySize - markdownOf(start + tail).size() - 2;
        QString result = start + tail;
        while (fill > 0) {
            result = start + QStringLiteral("\n\n") + filled(ordinary, fill) + tail;
            const qsizetype excess = markdownOf(result).size() - bodySize;
            if (excess <= 0)
                break;
            fill -= excess;
        }
        return result;
    }

    // The pattern to the end: as much of it as the length bound leaves room for.
    QString full() const
    {
        qsizetype low = 0;
        qsizetype high = bodySize;
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (markdownOf(head + pattern(middle) + tail).size() <= bodySize)
                low = middle;
            else
                high = middle - 1;
        }
        return head + pattern(low) + tail;
    }

    // The most of the pattern that still renders as Markdown: characters kept.
    qsizetype boundedCount() const
    {
        qsizetype low = 0;
        qsizetype high = bodySize;
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (withinMarkdownBounds(markdownOf(body(middle))))
                low = middle;
            else
                high = middle - 1;
        }
        return low;
    }
};

std::function<QString(qsizetype)> repeated(const QString &piece)
{
    return [piece](qsizetype size) { return filled(piece, size); };
}

const QList<Input> &inputs()
{
    const auto emphasis = repeated(QStringLiteral("*a"));
    static const QList<Input> list{
        // Lines a simple fence test takes for a fence and the renderer does not, before emphasis.
        {"fence indented 4", QStringLiteral("    ```\n"), emphasis, {}},
        {"backtick in info", QStringLiteral("``` a`b\n"), emphasis, {}},
        {"``` closed by ~~~", QStringLiteral("```\nx\n~~~\n```\n"), emphasis, {}},
        {"closing with text", QStringLiteral("```\nx\n``` x\n```\n"), emphasis, {}},
        {"closing shorter", QStringLiteral("````\nx\n```\n````\n"), emphasis, {}},
        {"fence in list item", QStringLiteral("- a\n  ```\n"), emphasis, {}},
        // Real code blocks full of marks.
        {"fence with info", QStringLiteral("```cpp\n"), repeated(QStringLiteral("f(a[i]) * *p;\n")),
         QStringLiteral("\n```")},
        {"unclosed fence", QStringLiteral("```\n"), emphasis, {}},
        {"nested lists", {}, nestedList, {}},
        {"emphasis runs", {}, emphasis, {}},
        {"links",
         {},
         repeated(QStringLiteral("[x](https://e.example/") + QStringLiteral("a").repeated(40) +
                  QStringLiteral(") ")),
         {}},
        {"tables",
         QStringLiteral("| a | b | c |\n|---|---|---|\n"),
         repeated(QStringLiteral("| x | y | z |\n")),
         {}},
        // Not Markdown's cost: every line of a text costs the layout.
        {"short lines", {}, repeated(QStringLiteral("a\n")), {}},
        {"wide table",
         {},
         [](qsizetype size) {
             const qsizetype columns = std::max<qsizetype>(1, size / 6);
             return QStringLiteral("|a").repeated(columns) + QStringLiteral("|\n") +
                    QStringLiteral("|-").repeated(columns) + QStringLiteral("|\n") +
                    QStringLiteral("|b").repeated(columns) + QStringLiteral("|");
         },
         {}},
    };
    return list;
}

double medianMs(const std::function<void()> &work)
{
    QList<double> figures;
    for (int run = 0; run < runs; ++run) {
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
    QQmlEngine engine;
    // The bubble's body text: as wide as its text, at most 72% of a 600-pixel window.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { width: Math.min(implicitWidth, 432); textFormat: Text.RichText;"
                      " wrapMode: Text.Wrap; font.pixelSize: 15 }",
                      QUrl());
    std::unique_ptr<QObject> text(component.create());
    if (!text) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    const auto renderAndLayOut = [&text](const QString &body) {
        text->setProperty("text", QString());
        text->setProperty("text", renderMessageBody(body, false).html);
        text->property("contentHeight");
    };

    std::printf("%-20s %6s %9s %10s %10s  %s\n", "class", "chars", "rendered", "time", "renderer",
                "pattern kept");
    double slowest = 0;
    const auto measure = [&](const char *name, const QString &body, const QString &kept) {
        const double ms = medianMs([&] { renderAndLayOut(body); });
        const double renderer = medianMs([&] { renderMessageBody(body, false); });
        slowest = std::max(slowest, ms);
        std::printf("%-20s %6lld %9s %7.2f ms %7.2f ms  %s\n", name, static_cast<long long>(body.size()),
                    withinMarkdownBounds(markdownOf(body)) ? "Markdown" : "as typed", ms, renderer,
                    qPrintable(kept));
    };
    for (const Input &input : inputs()) {
        measure(input.name, input.full(), QStringLiteral("all"));
        const qsizetype kept = input.boundedCount();
        measure("  bounded", input.body(kept), QString::number(kept));
    }
    std::printf("slowest %.2f ms\n", slowest);
    return 0;
}
