#pragma once

#include <QGenericPlugin>
#include <QLocalServer>
#include <QPointer>
#include <QQuickWindow>

#include <atomic>

// Loaded into the program under test (QT_QPA_GENERIC_PLUGINS=lumtraviewprobe:<socket path>), it
// tells the end-to-end test where the running view's named items are, so the test clicks what
// the view shows rather than fixed coordinates.
//
// One line in, one line out: "find <objectName>" answers "<x> <y>", the screen position of the
// middle of the first such item that is visible, enabled and not transparent, or "none";
// "text <text>" answers the same for the first such item that shows exactly that text;
// "frames" answers how many frames the program's windows have drawn since the first "frames".
class ViewProbe : public QObject
{
    Q_OBJECT
public:
    explicit ViewProbe(const QString &socketPath, QObject *parent = nullptr);

private:
    void answer(QLocalSocket *socket);
    qint64 framesDrawn();

    QLocalServer m_server;
    QList<QPointer<QQuickWindow>> m_counted;
    // Counted on the render thread.
    std::atomic<qint64> m_frames = 0;
};

class ViewProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "view_probe.json")
public:
    QObject *create(const QString &key, const QString &socketName) override;
};
