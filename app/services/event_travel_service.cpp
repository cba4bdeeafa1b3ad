/*
 * Reaches the app server's event-RSVP departure endpoints through a `RequestHelper` built with the
 * stored preferences, using the shared `timeout` as each request's deadline. `fetchPendingToday`
 * reads the departures still waiting for an answer, and `departureAction` posts the user's answer
 * for one event. Both report failure only as an empty list or false.
 */
#include "services/event_travel_service.h"

#include "api/request_helper.h"
#include "api/url_encoding.h"

#include <QJsonArray>
#include <QJsonObject>

EventTravelService::EventTravelService(QNetworkAccessManager &network, QPointer<Preferences> preferences,
                                       QString serverBaseUrl)
    : m_network(network), m_preferences(std::move(preferences)), m_baseUrl(std::move(serverBaseUrl))
{}

QCoro::Task<QList<EventTravelStatus>> EventTravelService::fetchPendingToday() const
{
    const RequestHelper requests(m_network, m_preferences);
    // Options as a named local: g++ 12 mishandles temporaries inside a co_await expression.
    const RequestOptions options{
        .url = buildUrl(m_baseUrl, QStringLiteral("/api/event-rsvp/pending-departure")), .deadline = timeout};
    const RequestResult result = co_await requests.send(options);
    QList<EventTravelStatus> pending;
    // A failed, non-200 or non-object answer yields the empty list, and so does a missing "items"
    // array below. Items that are not objects are skipped.
    if (!result.ok() || result.status != 200 || !result.jsonBody.isObject())
        co_return pending;
    const QJsonValue items = result.jsonBody.toObject().value(QStringLiteral("items"));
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
    // The body is {"action": action}, with "minutes" added only when given.
    QJsonObject body{{QStringLiteral("action"), action}};
    if (minutes)
        body.insert(QStringLiteral("minutes"), *minutes);
    const RequestHelper requests(m_network, m_preferences);
    // The event id goes through `encodePathSegment` before it is joined into the path.
    const RequestOptions options{.method = "POST",
                                 .url = buildUrl(m_baseUrl, QStringLiteral("/api/event-rsvp/") +
                                                                encodePathSegment(eventId) +
                                                                QStringLiteral("/departure-action")),
                                 .body = body,
                                 .deadline = timeout};
    const RequestResult result = co_await requests.send(options);
    // True only for a request that was not skipped and was answered with 200.
    co_return !result.skipped && result.status == 200;
}
