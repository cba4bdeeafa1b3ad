/*
 * Keeps the ids of the events the user attends, both in memory and as a compact JSON array in the
 * preferences. The constructor restores the stored array, then asks the server for the list when a
 * token is stored. Each change, whether local or from the server, goes through `setEventIds`,
 * which stores and notifies.
 */
#include "providers/rsvp_notifier.h"

#include "api/app_server.h"
#include "api/events_api.h"
#include "models/rsvp_event_ids.h"
#include "platform/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>

RsvpNotifier::RsvpNotifier(const AppServer &server, QPointer<Preferences> preferences, QObject *parent)
    : QObject(parent), m_server(server), m_preferences(std::move(preferences))
{
    load();
}

QCoro::Task<> RsvpNotifier::load()
{
    if (!m_preferences)
        co_return;
    const std::optional<QString> stored = m_preferences->getString(storageKey);
    // When the stored text does not give a list, the set stays empty and the server list can still
    // fill it.
    if (stored) {
        if (const std::optional<QStringList> ids =
                rsvpEventIdsFromJson(QJsonDocument::fromJson(stored->toUtf8()).array()))
            m_eventIds = *ids;
    }
    if (const std::optional<QString> token = m_server.token())
        co_await loadAll(*token);
}

QCoro::Task<> RsvpNotifier::loadAll(QString token)
{
    if (token.isEmpty())
        co_return;
    QPointer<RsvpNotifier> self(this);
    // The token is the one given, not the one stored at the moment of the call.
    const EventsApi api(m_server);
    const ApiResult<QStringList> answer = co_await api.rsvpList(token, timeout);
    // A failed answer or a destroyed notifier leaves the set, and what is stored, as it was.
    if (!self || !answer.ok())
        co_return;
    setEventIds(answer.value());
}

void RsvpNotifier::setRsvp(const QString &eventId, bool attending)
{
    QStringList ids = m_eventIds;
    // `removeAll` also drops duplicates; an append happens only when the id is absent, so a
    // repeated "attending" adds nothing.
    if (!attending)
        ids.removeAll(eventId);
    else if (!ids.contains(eventId))
        ids.append(eventId);
    setEventIds(std::move(ids));
}

void RsvpNotifier::setEventIds(QStringList ids)
{
    m_eventIds = std::move(ids);
    // Without preferences the set lives only in memory, but views are still notified.
    if (m_preferences) {
        const QByteArray json =
            QJsonDocument(QJsonArray::fromStringList(m_eventIds)).toJson(QJsonDocument::Compact);
        m_preferences->setString(storageKey, QString::fromUtf8(json));
    }
    emit eventIdsChanged();
}
