#include "services/events/event_travel_service.h"

#include "api/app_server.h"

#include <QJsonArray>
#include <QJsonObject>

EventTravelService::EventTravelService(const AppServer &server) : m_server(server) {}

QCoro::Task<QList<EventTravelStatus>> EventTravelService::fetchPendingToday() const
{
    // Options as a named local: g++ 12 mishandles temporaries inside a co_await expression.
    const RequestOptions options{.url = m_server.url(QStringLiteral("/event-rsvp/pending-departure")),
                                 .successStatus = 200,
                                 .deadline = timeout};
    const RequestResult result = co_await m_server.send(options);
    const ApiResult<QJsonObject> answer = result.object();
    QList<EventTravelStatus> pending;
    if (!answer.ok())
        co_return pending;
    const QJsonValue items = answer.value().value(QStringLiteral("items"));
    if (!items.isArray())
        co_return pending;
    for (const QJsonValue &item : items.toArray()) {
        if (item.isObject())
            pending.append(EventTravelStatus::fromJson(item.toObject()));
    }
    co_return pending;
}

QCoro::Task<bool> EventTravelService::departureAction(QString eventId, QString action,
                                                      std::optional<int> minutes) const
{
    QJsonObject body{{QStringLiteral("action"), action}};
    if (minutes)
        body.insert(QStringLiteral("minutes"), *minutes);
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(QStringLiteral("/event-rsvp/") +
                                                     encodePathSegment(eventId) +
                                                     QStringLiteral("/departure-action")),
                                 .body = body,
                                 .deadline = timeout};
    const RequestResult result = co_await m_server.send(options);
    // Any answer with status 200 counts, whatever its body.
    co_return !result.skipped && result.status == 200;
}
