/*
 * Answers one-line requests from the end-to-end test on a local socket by looking into the running
 * program's Qt Quick windows. The constructor starts listening and routes every accepted socket's
 * reads to answer, which picks a handler from the request's first word. Requests by name or by
 * text both go through locate with a different match rule; locate walks each visible
 * QQuickWindow's item tree through findShown and replies with the screen centre of the first match
 * that isShown accepts. A frames request goes to framesDrawn, which attaches a counter to each
 * window the first time it sees it, so counting starts at the first such request.
 */
#include "view_probe.h"

#include <QGuiApplication>
#include <QLocalSocket>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

namespace {

bool isShown(const QQuickItem *item)
{
    // The item's own flags and size come first; an item of zero width or height has no middle
    // worth clicking.
    if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
        return false;
    // Opacity is checked up the whole parent chain, because an ancestor at opacity 0 hides the
    // item even when its own opacity is 1.
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0)
            return false;
    }
    return true;
}

// Whether the item is the one asked for: by its object name, or by the text it shows.
using Wanted = std::function<bool(const QQuickItem *)>;

const QQuickItem *findShown(const QQuickItem *item, const Wanted &wanted)
{
    // Depth-first and parent before children: a match that is not shown does not end the search,
    // and its children are still searched.
    if (wanted(item) && isShown(item))
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (const QQuickItem *child : children) {
        if (const QQuickItem *found = findShown(child, wanted))
            return found;
    }
    return nullptr;
}

QByteArray locate(const Wanted &wanted)
{
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick || !quick->isVisible())
            continue;
        if (const QQuickItem *item = findShown(quick->contentItem(), wanted)) {
            // The centre is mapped to screen coordinates and rounded; an item 100 by 40 whose top
            // left lies at screen (462, 280) gives the reply "512 300".
            const QPointF middle = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2));
            return QByteArray::number(qRound(middle.x())) + ' ' + QByteArray::number(qRound(middle.y()));
        }
    }
    return QByteArrayLiteral("none");
}

} // namespace

ViewProbe::ViewProbe(const QString &socketPath, QObject *parent) : QObject(parent)
{
    // Clears anything left at this path, so listening there does not fail on it.
    QLocalServer::removeServer(socketPath);
    if (!m_server.listen(socketPath))
        qWarning("[ViewProbe] cannot listen on %s", qPrintable(socketPath));
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        // Several connections can be waiting when the signal fires, so all of them are taken.
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

void ViewProbe::answer(QLocalSocket *socket)
{
    // Only complete lines are handled; a partial line stays buffered until the next readyRead, and
    // every complete line gets exactly one reply line.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        const QByteArray byName = "find ";
        const QByteArray byText = "text ";
        QByteArray reply = "unknown request";
        if (line == "frames") {
            reply = QByteArray::number(framesDrawn());
        } else if (line.startsWith(byName)) {
            const QString name = QString::fromUtf8(line.mid(byName.size()));
            reply = locate([&](const QQuickItem *item) { return item->objectName() == name; });
        } else if (line.startsWith(byText)) {
            const QString text = QString::fromUtf8(line.mid(byText.size()));
            reply = locate([&](const QQuickItem *item) { return item->property("text").toString() == text; });
        }
        socket->write(reply + '\n');
    }
}

qint64 ViewProbe::framesDrawn()
{
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        // Windows already in m_counted are skipped, so each window is connected once and its
        // frames are not counted twice.
        if (!quick || m_counted.contains(quick))
            continue;
        m_counted.append(quick);
        // A direct connection is needed because frameSwapped is emitted on the render thread; the
        // counter is atomic for the same reason.
        connect(
            quick, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; }, Qt::DirectConnection);
    }
    return m_frames;
}

QObject *ViewProbePlugin::create(const QString &key, const QString &socketName)
{
    // The key matches in any letter case; an empty socket name gives no probe.
    if (key.compare(QLatin1StringView("lumtraviewprobe"), Qt::CaseInsensitive) != 0 || socketName.isEmpty())
        return nullptr;
    return new ViewProbe(socketName);
}
