#include "markup_probe.h"

#include "test_server.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString probePath = QStringLiteral("/images/markup-probe.png");

// Every text item below `item` that holds `text`, popups' included (they sit in the window's
// overlay).
void collectTexts(QQuickItem *item, const QString &text, QList<QQuickItem *> &found)
{
    if (item->inherits("QQuickText") && item->property("text").toString().contains(text))
        found.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTexts(child, text, found);
}

} // namespace

MarkupProbe::MarkupProbe(TestServer &server) : m_server(server) {}

QString MarkupProbe::text(const QString &name) const
{
    return QStringLiteral("<img src=\"%1%2\"><font size=\"7\" color=\"red\">%3</font>")
        .arg(m_server.baseUrl(), probePath, name);
}

QString MarkupProbe::check(QQuickWindow &window, const QString &text)
{
    // A page may hold its texts hidden until it has loaded (a busy indicator meanwhile), so the
    // wait is for every item with the text to be visible.
    QList<QQuickItem *> shown;
    const auto hidden = [&] {
        return std::find_if(shown.cbegin(), shown.cend(),
                            [](QQuickItem *item) { return !item->isVisible(); });
    };
    const bool allShown = QTest::qWaitFor([&] {
        shown.clear();
        collectTexts(window.contentItem(), text, shown);
        return !shown.isEmpty() && hidden() == shown.cend();
    });
    if (!allShown) {
        if (shown.isEmpty())
            return QStringLiteral("no text item shows %1").arg(text);
        return QStringLiteral("%1 hides the text").arg((*hidden())->objectName());
    }
    for (QQuickItem *item : std::as_const(shown)) {
        // Text.PlainText is 0.
        if (item->property("textFormat").toInt() != 0)
            return QStringLiteral("%1 shows the text as markup").arg(item->objectName());
    }

    if (const QString failure = awaitControlPicture(*shown.first()); !failure.isEmpty())
        return failure;
    if (!m_server.requests(probePath).isEmpty())
        return QStringLiteral("the member text's picture was fetched");
    return {};
}

QString MarkupProbe::awaitControlPicture(QQuickItem &item)
{
    // A name of its own each time: the engine keeps the pictures it fetched.
    static int controls = 0;
    const QString controlPath = QStringLiteral("/images/markup-control-%1.png").arg(++controls);
    QQmlComponent component(qmlEngine(&item));
    component.setData(QStringLiteral("import QtQuick\nText { text: '<img src=\"%1%2\">' }")
                          .arg(m_server.baseUrl(), controlPath)
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> control(component.create());
    auto *controlItem = qobject_cast<QQuickItem *>(control.get());
    if (!controlItem)
        return component.errorString();
    controlItem->setParentItem(item.window()->contentItem());
    if (!QTest::qWaitFor([&] { return !m_server.requests(controlPath).isEmpty(); }))
        return QStringLiteral("the control markup's picture was never fetched");
    return {};
}
