#pragma once

#include <QObject>
#include <QQmlEngine>

class Router;

// What the shell tells the events list: which event the centre shows, and how to open another
// there. Lives with the list.
class EventsSplitContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the events list")
    // The slug or id of the open event, decoded; empty while none is open.
    Q_PROPERTY(QString selectedSlug READ selectedSlug NOTIFY selectedSlugChanged)

public:
    explicit EventsSplitContext(Router &router, QObject *parent = nullptr);

    QString selectedSlug() const { return m_selectedSlug; }
    void select(const QString &slugOrId);

signals:
    // Only when the slug changes.
    void selectedSlugChanged();

private:
    void follow();

    Router &m_router;
    QString m_selectedSlug;
};
