#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

#include <chrono>

class AppServer;
class Preferences;

// The set of events the signed-in user attends, kept in insertion order under "rsvp_event_ids"
// and refreshed from the server. Views reach the holder of `rsvpProvider` as the singleton
// `RsvpNotifier`.
class RsvpNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList eventIds READ eventIds NOTIFY eventIdsChanged)

public:
    static constexpr QLatin1StringView storageKey{"rsvp_event_ids"};
    static constexpr std::chrono::milliseconds timeout{10000};

    // Starts from the stored set and, with a stored token, refreshes it from the server.
    RsvpNotifier(const AppServer &server, QPointer<Preferences> preferences, QObject *parent = nullptr);

    // The program's holder. Defined in app/app/app_wiring.cpp.
    static RsvpNotifier *create(QQmlEngine *, QJSEngine *);

    QStringList eventIds() const { return m_eventIds; }
    Q_INVOKABLE bool isAttending(const QString &eventId) const { return m_eventIds.contains(eventId); }

    // Adds or removes one event, stores the set and notifies, even when nothing changed.
    Q_INVOKABLE void setRsvp(const QString &eventId, bool attending);

    // Replaces the set with the server's list; an empty token sends nothing. Never fails: any
    // other answer leaves the set as it was.
    QCoro::Task<> loadAll(QString token);

signals:
    void eventIdsChanged();

private:
    QCoro::Task<> load();
    void setEventIds(QStringList ids);

    const AppServer &m_server;
    QPointer<Preferences> m_preferences;
    QStringList m_eventIds;
};
