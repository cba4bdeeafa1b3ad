#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QQmlEngine>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

class AppServer;
class Preferences;

// The attendee counts of events, as the server delivered them, shared by every event tile for the
// whole run. A count that could not be fetched is not kept, so the next tile asks again; while
// one is asked for, everyone else waits for that answer instead of asking again. Views
// reach the program's one as the singleton `EventRsvpCounts`.
class EventRsvpCounts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Event id to count; only counts the server delivered.
    Q_PROPERTY(QVariantMap counts READ counts NOTIFY countsChanged)

public:
    static constexpr std::chrono::milliseconds timeout{6000};

    EventRsvpCounts(const AppServer &server, QPointer<Preferences> preferences, QObject *parent = nullptr);

    // The program's one. Defined in app/app/app_wiring.cpp.
    static EventRsvpCounts *create(QQmlEngine *, QJSEngine *);

    QVariantMap counts() const { return m_counts; }

    // Asks the server for the event's count unless one is kept.
    Q_INVOKABLE void load(const QString &eventId);
    // The kept count, or the server's answer; 0 when the server gave none.
    QCoro::Task<int> count(QString eventId);
    // A count the server reported with an RSVP's answer: it replaces the kept one at once.
    void put(const QString &eventId, int count);

signals:
    void countsChanged();
    // put() changed the count of `eventId`.
    void countReplaced(const QString &eventId);

private:
    // One request under way; its waiters read `count` once `done` has finished.
    struct Fetch
    {
        QPromise<void> done;
        std::optional<int> count;
    };

    QCoro::Task<std::optional<int>> fetch(QString eventId) const;

    const AppServer &m_server;
    QPointer<Preferences> m_preferences;
    QVariantMap m_counts;
    QHash<QString, std::shared_ptr<Fetch>> m_fetches;
};
