#include "services/events/card_action_service.h"

#include "api/app_server.h"
#include "utils/json_fields.h"

CardActionService::CardActionService(const AppServer &server, std::chrono::milliseconds deadline)
    : m_server(server), m_deadline(deadline)
{}

QCoro::Task<CardActionOutcome> CardActionService::rideRequestAction(QString requestId, QString action) const
{
    Call call{.path = QStringLiteral("/event-rsvp/ride-requests/") + encodePathSegment(requestId) +
                      QStringLiteral("/action"),
              .body = QJsonObject{{QStringLiteral("action"), action}},
              .refusedText = QStringLiteral("Aktion fehlgeschlagen"),
              .networkText = QStringLiteral("Netzwerkfehler bei Anfrage-Aktion")};
    co_return co_await post(std::move(call));
}

QCoro::Task<CardActionOutcome> CardActionService::ticketOfferAction(QString requestId, QString action) const
{
    Call call{.path = QStringLiteral("/event-ticket-offers/requests/") + encodePathSegment(requestId) +
                      QStringLiteral("/action"),
              .body = QJsonObject{{QStringLiteral("action"), action}},
              .refusedText = QStringLiteral("Aktion fehlgeschlagen"),
              .networkText = QStringLiteral("Netzwerkfehler bei Ticket-Aktion")};
    co_return co_await post(std::move(call));
}

QCoro::Task<CardActionOutcome> CardActionService::ticketReview(QString requestId, QString rating) const
{
    Call call{.path = QStringLiteral("/event-ticket-offers/requests/") + encodePathSegment(requestId) +
                      QStringLiteral("/review"),
              .body = QJsonObject{{QStringLiteral("rating"), rating}},
              .refusedText = QStringLiteral("Bewertung fehlgeschlagen"),
              .networkText = QStringLiteral("Netzwerkfehler bei Bewertung")};
    co_return co_await post(std::move(call));
}

QCoro::Task<CardActionOutcome> CardActionService::post(Call call) const
{
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(call.path),
                                 .body = call.body,
                                 .successStatus = 200,
                                 .deadline = m_deadline};
    const RequestResult result = co_await m_server.send(options);
    if (result.skipped)
        co_return CardActionOutcome{};
    if (!result.answered)
        co_return CardActionOutcome{.text = call.networkText};
    if (result.status == 200)
        co_return CardActionOutcome{.ok = true};
    // The server's own reason when it gives one.
    const QJsonValue reason = result.jsonBody.isObject() ? result.jsonBody[u"error"] : QJsonValue();
    if (reason.isNull() || reason.isUndefined())
        co_return CardActionOutcome{.text = call.refusedText};
    co_return CardActionOutcome{.text = jsonTextForm(reason)};
}
