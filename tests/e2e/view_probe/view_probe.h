#pragma once

#include <QGenericPlugin>
#include <QLocalServer>

// Loaded into the program under test (QT_QPA_GENERIC_PLUGINS=lumtraviewprobe:<socket path>), it
// tells the end-to-end test where the running view's named items are, so the test clicks what
// the view shows rather than fixed coordinates.
//
// One line in, one line out: "find <objectName>" answers "<x> <y>", the screen position of the
// middle of the first such item that is visible, enabled and not transparent, or "none";
// "text <text>" answers the same for the first such item that shows exactly that text.
class ViewProbe : public QObject
{
    Q_OBJECT
public:
    explicit ViewProbe(const QString &socketPath, QObject *parent = nullptr);

private:
    void answer(QLocalSocket *socket);

    QLocalServer m_server;
};

class ViewProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "view_probe.json")
public:
    QObject *create(const QString &key, const QString &socketName) override;
};
