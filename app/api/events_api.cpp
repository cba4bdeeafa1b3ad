/*
 * Wraps the app server's event calls: RSVPs and their counts, travel plans, ride and host
 * requests, attendee lists, ticket offers and departures. Most methods build RequestOptions with
 * the event id encoded into a path under /event-rsvp/ or /event-ticket-offers/, send them through
 * AppServer::send and map the RequestResult to an ApiResult. Many failure texts follow the same
 * pattern: no answer, or an answer that is not a JSON object, gives a network text; a non-null
 * "error" member gives the server's reason; anything else gives a fixed text for that call.
 * Several reads fail with an empty text.
 */
#include "api/events_api.h"

#include "api/app_server.h"
#include "models/rsvp_count.h"
#include "models/rsvp_event_ids.h"
#include "utils/json_fields.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString rsvpNetworkText = QStringLiteral("Netzwerkfehler – bitte erneut versuchen.");

QString eventPath(const QString &eventId, const QString &tail = {})
{
    // The id is encoded as a single path segment, while the tail is appended raw, so a tail must
    // already be encoded and start with "/".
    return QStringLiteral("/event-rsvp/") + encodePathSegment(eventId) + tail;
}

// The answer's "error" when it is neither null nor missing.
std::optional<QJsonValue> reasonIn(const QJsonValue &answer)
{
    // An answer that is not an object, such as an array, gives an undefined value and so no
    // reason. For example, {"error": null} gives none, while {"error": 5} gives 5.
    const QJsonValue error = answer.isObject() ? answer[QLatin1StringView("error")] : QJsonValue();
    if (error.isNull() || error.isUndefined())
        return std::nullopt;
    return error;
}

// The object of a 200 answer; a silent failure for anything else.
ApiResult<QJsonObject> objectOf200(const RequestResult &result)
{
    // A skipped call, meaning its token was already refused, fails silently too, with an empty
    // text.
    if (result.skipped || result.status != 200 || !result.jsonBody.isObject())
        return ApiResult<QJsonObject>::failure({});
    return ApiResult<QJsonObject>::success(result.jsonBody.toObject());
}

QString offerPath(const QString &eventId, const QString &tail = {})
{
    return QStringLiteral("/event-ticket-offers/") + encodePathSegment(eventId) + tail;
}

// The answer's body as a JSON object; none when it is no JSON or no object.
std::optional<QJsonObject> tryDecodeJsonMap(const QByteArray &body)
{
    // Text that is not JSON gives none, and so does JSON that is an array or a number.
    const std::optional<QJsonValue> json = parseJsonText(body);
    if (!json || !json->isObject())
        return std::nullopt;
    return json->toObject();
}

// The answer's "error" text, when it is a JSON object that carries one.
std::optional<QString> errorTextOf(const QByteArray &body)
{
    const std::optional<QJsonObject> answer = tryDecodeJsonMap(body);
    // Gives none when the body is not a JSON object, or when jsonString gives none for its "error"
    // member.
    return answer ? jsonString(answer->value(QLatin1StringView("error"))) : std::nullopt;
}

// The failure of a removal or sale: the answer's "error", else `fallback`; an answer that is no
// JSON, or JSON but neither an object nor null, counts as a network failure.
ApiResult<bool> offerChangeResult(const RequestResult &result, const QString &fallback,
                                  const QString &networkText)
{
    // For example, no answer gives networkText; 400 with the body null gives `fallback`; 400 with
    // {"error":"x"} gives x; 400 with an HTML page or a JSON array gives networkText. The check
    // for null comes before decoding because null is not an object and would otherwise read as a
    // network failure.
    if (result.answered && result.status == 200)
        return ApiResult<bool>::success(true);
    if (!result.answered)
        return ApiResult<bool>::failure(networkText);
    if (result.body.trimmed() == "null")
        return ApiResult<bool>::failure(fallback);
    const std::optional<QJsonObject> answer = tryDecodeJsonMap(result.body);
    if (!answer)
        return ApiResult<bool>::failure(networkText);
    return ApiResult<bool>::failure(jsonString(answer->value(QLatin1StringView("error"))).value_or(fallback));
}

// A non-empty chat id under the first of `keys` that holds one.
std::optional<QString> chatIdIn(const QJsonObject &answer, JsonFields::Keys keys)
{
    const QJsonValue value = JsonFields(answer).first(keys);
    // An undefined value, or one whose text form is empty, gives none.
    if (value.isUndefined() || jsonTextForm(value).isEmpty())
        return std::nullopt;
    return jsonTextForm(value);
}

const QString ticketChatNetworkText = QStringLiteral("Netzwerkfehler beim Öffnen des Chats");

bool isSuccess(const RequestResult &result)
{
    // Any 2xx status counts here, unlike most calls in this file, which accept only 200.
    return result.answered && result.status >= 200 && result.status <= 299;
}

} // namespace

EventsApi::EventsApi(const AppServer &server) : m_server(server) {}

bool EventsApi::hasSession() const
{
    // Only whether a token is present counts; AppServer::token already turns an empty stored token
    // into none.
    return m_server.token().has_value();
}

QCoro::Task<ApiResult<QStringList>> EventsApi::rsvpList(QString token,
                                                        std::chrono::milliseconds deadline) const
{
    // authenticated is false and the Bearer header carries the token the caller passes. That token
    // need not be the stored one, yet AppServer still checks it for refusal and reports a 401
    // against it.
    RequestOptions options{.url = m_server.url(QStringLiteral("/event-rsvp-list")),
                           .authenticated = false,
                           .successStatus = 200,
                           .deadline = deadline};
    options.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    const RequestResult result = co_await m_server.send(options);
    // Failures of the request or of the object keep RequestResult::object's text, while missing or
    // unreadable eventIds fail with an empty text.
    const ApiResult<QJsonObject> answer = result.object();
    if (!answer.ok())
        co_return ApiResult<QStringList>::failure(answer.error());
    const std::optional<QStringList> ids =
        rsvpEventIdsFromJson(answer.value().value(QLatin1StringView("eventIds")));
    if (!ids)
        co_return ApiResult<QStringList>::failure({});
    co_return ApiResult<QStringList>::success(*ids);
}

QCoro::Task<ApiResult<int>> EventsApi::rsvpCount(QString eventId, QString userId, QString token,
                                                 std::chrono::milliseconds deadline) const
{
    QueryItems query;
    // Both parts are optional: an empty userId sends no user_id, and an empty token sends no
    // Authorization header.
    if (!userId.isEmpty())
        query.append({QStringLiteral("user_id"), userId});
    RequestOptions options{.url = m_server.url(eventPath(eventId), query),
                           .authenticated = false,
                           .successStatus = 200,
                           .deadline = deadline};
    if (!token.isEmpty())
        options.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    const RequestResult result = co_await m_server.send(options);
    const ApiResult<QJsonObject> answer = result.object();
    if (!answer.ok())
        co_return ApiResult<int>::failure(answer.error());
    const std::optional<int> count = rsvpCountFromJson(answer.value());
    if (!count)
        co_return ApiResult<int>::failure({});
    co_return ApiResult<int>::success(*count);
}

QCoro::Task<ApiResult<RsvpAnswer>> EventsApi::rsvp(RsvpRequest request,
                                                   std::chrono::milliseconds deadline) const
{
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(QStringLiteral("/event-rsvp")),
                                 .jsonText = request.toJson(),
                                 .deadline = deadline};
    const RequestResult result = co_await m_server.send(options);
    // Success needs status 200 and an object body. A 200 with any other body falls into the
    // failure path below and reads as rsvpNetworkText, because it was answered but is not an
    // object.
    if (result.status == 200 && result.jsonBody.isObject())
        co_return ApiResult<RsvpAnswer>::success(RsvpAnswer::fromJson(result.jsonBody.toObject()));
    // The server's "error" text, else its status; an answer that is no JSON object or holds a
    // non-text "error" counts as a network failure.
    if (!result.answered || !result.jsonBody.isObject())
        co_return ApiResult<RsvpAnswer>::failure(rsvpNetworkText);
    // For example, 409 with {"error": null} gives the fixed text with 409, {"error": 7} gives
    // rsvpNetworkText, and {"error": "full"} gives "full".
    const std::optional<QJsonValue> reason = reasonIn(result.jsonBody);
    if (!reason)
        co_return ApiResult<RsvpAnswer>::failure(
            QStringLiteral("Fehler beim Speichern (%1)").arg(result.status));
    co_return ApiResult<RsvpAnswer>::failure(reason->isString() ? reason->toString() : rsvpNetworkText);
}

QCoro::Task<ApiResult<RsvpAnswer>> EventsApi::rsvpStatus(QString eventId, std::optional<QString> flyer,
                                                         std::chrono::milliseconds deadline) const
{
    QueryItems query;
    // The flyer URL is sent only when it is present and non-empty.
    if (flyer && !flyer->isEmpty())
        query.append({QStringLiteral("flyerUrl"), *flyer});
    const RequestOptions options{.url = m_server.url(eventPath(eventId), query), .deadline = deadline};
    const RequestResult result = co_await m_server.send(options);
    // Any non-200 answer, non-object answer or skipped call fails here with an empty text.
    const ApiResult<QJsonObject> answer = objectOf200(result);
    if (!answer.ok())
        co_return ApiResult<RsvpAnswer>::failure(answer.error());
    co_return ApiResult<RsvpAnswer>::success(RsvpAnswer::fromJson(answer.value()));
}

QCoro::Task<ApiResult<bool>> EventsApi::updateTransport(QString eventId, RsvpTransportPayload plan,
                                                        std::chrono::milliseconds deadline) const
{
    // The body starts with eventDate, taken from the plan, and then appends the plan's own members
    // after it.
    OrderedJsonMembers body{{QStringLiteral("eventDate"), plan.eventDateYmd()}};
    body.append(plan.toJson());
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(eventPath(eventId, QStringLiteral("/update-transport"))),
                                 .jsonText = orderedJsonObject(body),
                                 .deadline = deadline};
    const RequestResult result = co_await m_server.send(options);
    // Status 200 is success whatever the body holds.
    if (result.status == 200)
        co_return ApiResult<bool>::success(true);
    if (result.answered && result.jsonBody.isObject()) {
        // Unlike rsvp, any non-null "error" is shown through jsonTextForm rather than only a
        // string; no reason gives the fixed update text.
        const std::optional<QJsonValue> reason = reasonIn(result.jsonBody);
        co_return ApiResult<bool>::failure(reason ? jsonTextForm(*reason)
                                                  : QStringLiteral("Update fehlgeschlagen"));
    }
    co_return ApiResult<bool>::failure(QStringLiteral("Netzwerkfehler beim Aktualisieren"));
}

QCoro::Task<ApiResult<QList<EventAttendee>>> EventsApi::attendees(QString eventId,
                                                                  std::chrono::milliseconds deadline) const
{
    using Result = ApiResult<QList<EventAttendee>>;
    const RequestOptions options{.url = m_server.url(eventPath(eventId, QStringLiteral("/attendees"))),
                                 .deadline = deadline};
    const RequestResult result = co_await m_server.send(options);
    // An answered call that fails here gets an empty text, while an unanswered one keeps the
    // request's own error.
    if (result.status != 200 || !result.jsonBody.isArray())
        co_return Result::failure(result.answered ? QString() : result.error);
    QList<EventAttendee> attendees;
    for (const QJsonValue &element : result.jsonBody.toArray()) {
        // Rows that are not objects are skipped, but an object that fromJson cannot read fails the
        // whole list with fromJson's reason.
        if (!element.isObject())
            continue;
        QString error;
        std::optional<EventAttendee> attendee = EventAttendee::fromJson(element.toObject(), &error);
        if (!attendee)
            co_return Result::failure(error);
        attendees.append(std::move(*attendee));
    }
    co_return Result::success(std::move(attendees));
}

QCoro::Task<ApiResult<std::optional<RideChat>>> EventsApi::rideChat(QString eventId, QString eventTitle,
                                                                    std::chrono::milliseconds deadline) const
{
    const RequestOptions options{.url = m_server.url(eventPath(eventId, QStringLiteral("/ride-chat"))),
                                 .deadline = deadline};
    const RequestResult result = co_await m_server.send(options);
    // Any 200 object answer succeeds, holding whatever RideChat::fromJson makes of it together
    // with eventTitle.
    const ApiResult<QJsonObject> answer = objectOf200(result);
    if (!answer.ok())
        co_return ApiResult<std::optional<RideChat>>::failure(answer.error());
    co_return ApiResult<std::optional<RideChat>>::success(RideChat::fromJson(answer.value(), eventTitle));
}

QCoro::Task<ApiResult<bool>> EventsApi::requestRide(QString eventId, TravelRequest request) const
{
    // This is no coroutine: it returns travelPost's task, with the body already written by
    // request.toJson(). The refused text is used only when the answer names no reason.
    return travelPost(std::move(eventId), QStringLiteral("/ride-request"), request.toJson(),
                      {.refused = QStringLiteral("Aktion nicht möglich"),
                       .network = QStringLiteral("Netzwerkfehler bei Fahrtanfrage")});
}

QCoro::Task<ApiResult<bool>> EventsApi::requestHost(QString eventId, TravelRequest request) const
{
    return travelPost(std::move(eventId), QStringLiteral("/host-request"), request.toJson(),
                      {.refused = QStringLiteral("Aktion nicht möglich"),
                       .network = QStringLiteral("Netzwerkfehler bei Unterkunftsanfrage")});
}

QCoro::Task<ApiResult<bool>> EventsApi::removeRider(QString eventId, QString riderUserId) const
{
    const OrderedJsonMembers body{{QStringLiteral("riderUserId"), riderUserId}};
    // The body holds a single riderUserId member.
    return travelPost(std::move(eventId), QStringLiteral("/ride-remove"), orderedJsonObject(body),
                      {.refused = QStringLiteral("Mitfahrer konnte nicht entfernt werden"),
                       .network = QStringLiteral("Netzwerkfehler beim Absagen des Mitfahrers")});
}

QCoro::Task<ApiResult<bool>> EventsApi::travelPost(QString eventId, QString tail, QByteArray body,
                                                   Texts texts) const
{
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(eventPath(eventId, tail)),
                                 .jsonText = std::move(body),
                                 .deadline = timeout};
    const RequestResult result = co_await m_server.send(options);
    // Status 200 is success whatever the body holds; every call shares the class's `timeout` as
    // its deadline.
    if (result.status == 200)
        co_return ApiResult<bool>::success(true);
    // An answer that is no JSON object counts as a network failure.
    if (!result.answered || !result.jsonBody.isObject())
        co_return ApiResult<bool>::failure(texts.network);
    // For example, 403 with {"error": "closed"} gives "closed"; 403 with {} gives texts.refused;
    // 500 with an HTML page gives texts.network, because it has no object body.
    const std::optional<QJsonValue> reason = reasonIn(result.jsonBody);
    co_return ApiResult<bool>::failure(reason ? jsonTextForm(*reason) : texts.refused);
}

QCoro::Task<ApiResult<QList<RideRequestCardData>>>
EventsApi::pendingRideRequests(RequestCancellation cancellation) const
{
    QList<RideRequestCardData> requests;
    // Without a stored token nothing is sent and the list is empty.
    if (!hasSession())
        co_return ApiResult<QList<RideRequestCardData>>::success(requests);
    const RequestOptions options{.url = m_server.url(QStringLiteral("/event-rsvp/ride-requests/pending")),
                                 .successStatus = 200,
                                 .deadline = timeout,
                                 .cancellation = cancellation};
    const RequestResult result = co_await m_server.send(options);
    // Every failure is only logged, so the method always succeeds; rows that are not objects are
    // skipped.
    if (result.status == 200 && result.jsonBody.isArray()) {
        for (const QJsonValue &row : result.jsonBody.toArray()) {
            if (row.isObject())
                requests.append(RideRequestCardData::fromApi(row.toObject()));
        }
    } else {
        qDebug() << "[EventsApi] no pending ride requests, status" << result.status;
    }
    co_return ApiResult<QList<RideRequestCardData>>::success(requests);
}

QCoro::Task<ApiResult<bool>> EventsApi::rideRequestAction(QString requestId, QString action,
                                                          std::chrono::milliseconds deadline) const
{
    // The request id is encoded as one segment, and the action travels in the body as {"action":
    // action}.
    return cardPost(QStringLiteral("/event-rsvp/ride-requests/") + encodePathSegment(requestId) +
                        QStringLiteral("/action"),
                    QJsonObject{{QStringLiteral("action"), action}},
                    {.refused = QStringLiteral("Aktion fehlgeschlagen"),
                     .network = QStringLiteral("Netzwerkfehler bei Anfrage-Aktion")},
                    deadline);
}

QCoro::Task<ApiResult<bool>> EventsApi::ticketOfferAction(QString requestId, QString action,
                                                          std::chrono::milliseconds deadline) const
{
    return cardPost(QStringLiteral("/event-ticket-offers/requests/") + encodePathSegment(requestId) +
                        QStringLiteral("/action"),
                    QJsonObject{{QStringLiteral("action"), action}},
                    {.refused = QStringLiteral("Aktion fehlgeschlagen"),
                     .network = QStringLiteral("Netzwerkfehler bei Ticket-Aktion")},
                    deadline);
}

QCoro::Task<ApiResult<bool>> EventsApi::ticketReview(QString requestId, QString rating,
                                                     std::chrono::milliseconds deadline) const
{
    return cardPost(QStringLiteral("/event-ticket-offers/requests/") + encodePathSegment(requestId) +
                        QStringLiteral("/review"),
                    QJsonObject{{QStringLiteral("rating"), rating}},
                    {.refused = QStringLiteral("Bewertung fehlgeschlagen"),
                     .network = QStringLiteral("Netzwerkfehler bei Bewertung")},
                    deadline);
}

QCoro::Task<ApiResult<bool>> EventsApi::cardPost(QString path, QJsonObject body, Texts texts,
                                                 std::chrono::milliseconds deadline) const
{
    // Unlike travelPost, the body here is a QJsonObject rather than pre-written text.
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(path),
                                 .body = body,
                                 .successStatus = 200,
                                 .deadline = deadline};
    const RequestResult result = co_await m_server.send(options);
    // A skipped call fails with an empty text before any status is looked at.
    if (result.skipped)
        co_return ApiResult<bool>::failure({});
    if (result.status == 200)
        co_return ApiResult<bool>::success(true);
    // No answer, or one that is no JSON, reads as a network failure.
    const QByteArray raw = result.body.trimmed();
    // For example, no answer gives texts.network, and an HTML body does too, because it parses to
    // no JSON and jsonBody stays null. An empty body or a literal null passes on to the reason
    // check, finds none, and gives texts.refused.
    if (!result.answered || (!raw.isEmpty() && raw != "null" && result.jsonBody.isNull()))
        co_return ApiResult<bool>::failure(texts.network);
    // The server's own reason when it gives one.
    const std::optional<QJsonValue> reason = reasonIn(result.jsonBody);
    const QString text = reason ? jsonTextForm(*reason) : QString();
    // An "error" whose text form is empty also falls back to texts.refused.
    co_return ApiResult<bool>::failure(text.isEmpty() ? texts.refused : text);
}

QCoro::Task<ApiResult<QList<TicketOffer>>> EventsApi::ticketOffers(QString eventId) const
{
    const RequestOptions options{.url = m_server.url(offerPath(eventId)), .deadline = timeout};
    const RequestResult result = co_await m_server.send(options);
    // Every failure here is silent, with an empty text; rows that are not objects are skipped.
    if (result.status != 200 || !result.jsonBody.isArray())
        co_return ApiResult<QList<TicketOffer>>::failure({});
    QList<TicketOffer> offers;
    for (const QJsonValue &row : result.jsonBody.toArray()) {
        if (row.isObject())
            offers.append(TicketOffer::fromJson(row.toObject()));
    }
    co_return ApiResult<QList<TicketOffer>>::success(std::move(offers));
}

QCoro::Task<ApiResult<std::optional<TicketOffer>>>
EventsApi::saveTicketOffer(QString eventId, TicketOfferInput input, std::optional<QDate> eventDay,
                           std::chrono::milliseconds deadline) const
{
    using Result = ApiResult<std::optional<TicketOffer>>;
    // The event day is written as yyyy-MM-dd, and a missing day is sent as JSON null rather than
    // being left out.
    const QJsonObject body{
        {QStringLiteral("transferMethod"), input.transferMethod},
        {QStringLiteral("priceEur"), input.pricePerTicket},
        {QStringLiteral("ticketCount"), input.ticketCount},
        {QStringLiteral("eventDate"), eventDay ? QJsonValue(eventDay->toString(QStringLiteral("yyyy-MM-dd")))
                                               : QJsonValue(QJsonValue::Null)}};
    const RequestOptions options{
        .method = "POST", .url = m_server.url(offerPath(eventId)), .body = body, .deadline = deadline};
    const RequestResult result = co_await m_server.send(options);
    if (result.answered && result.status == 200) {
        // The saved offer is read from the raw body's "offer" member. A 200 without one still
        // succeeds, carrying no offer.
        const QJsonValue saved =
            tryDecodeJsonMap(result.body).value_or(QJsonObject()).value(QLatin1StringView("offer"));
        co_return Result::success(saved.isObject() ? std::optional(TicketOffer::savedOwn(saved.toObject()))
                                                   : std::nullopt);
    }
    // An answered failure prefers the body's "error" text, and otherwise uses a text naming the
    // status.
    if (result.answered)
        co_return Result::failure(
            errorTextOf(result.body)
                .value_or(QStringLiteral("Ticketangebot konnte nicht gespeichert werden (Server %1)")
                              .arg(result.status)));
    // When there is no answer, a timeout gets its own text and every other loss gets the network
    // text.
    if (result.timedOut)
        co_return Result::failure(
            QStringLiteral("Server antwortet nicht rechtzeitig. Bitte erneut versuchen."));
    co_return Result::failure(QStringLiteral("Netzwerkfehler beim Speichern des Ticketangebots"));
}

QCoro::Task<ApiResult<bool>> EventsApi::deleteTicketOffer(QString eventId) const
{
    const RequestOptions options{
        .method = "DELETE", .url = m_server.url(offerPath(eventId)), .deadline = timeout};
    const RequestResult result = co_await m_server.send(options);
    // The removal is read through offerChangeResult, so its failures follow that function's rules.
    co_return offerChangeResult(result, QStringLiteral("Ticketangebot konnte nicht entfernt werden"),
                                QStringLiteral("Netzwerkfehler beim Entfernen des Ticketangebots"));
}

QCoro::Task<ApiResult<bool>> EventsApi::markTicketsSold(QString eventId, int soldCount) const
{
    // The body holds only soldCount, and the outcome is read through offerChangeResult.
    const QJsonObject body{{QStringLiteral("soldCount"), soldCount}};
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(offerPath(eventId, QStringLiteral("/mark-sold"))),
                                 .body = body,
                                 .deadline = timeout};
    const RequestResult result = co_await m_server.send(options);
    co_return offerChangeResult(result, QStringLiteral("Verkauf konnte nicht markiert werden"),
                                QStringLiteral("Netzwerkfehler beim Markieren als verkauft"));
}

QCoro::Task<ApiResult<TicketRequestAnswer>> EventsApi::requestTickets(QString eventId,
                                                                      TicketRequest ticketRequest) const
{
    const RequestOptions request{.method = "POST",
                                 .url = m_server.url(offerPath(eventId, QStringLiteral("/request"))),
                                 .body = ticketRequest.toJson(),
                                 .deadline = timeout};
    const RequestResult asked = co_await m_server.send(request);
    // No answer fails at once with the ticket-chat network text.
    if (!asked.answered)
        co_return ApiResult<TicketRequestAnswer>::failure(ticketChatNetworkText);
    // failureText is worked out even on success, because it travels in the answer and ticketChatOf
    // uses it when the chat cannot be opened.
    const QString failureText =
        errorTextOf(asked.body).value_or(QStringLiteral("Direktchat konnte nicht geöffnet werden"));
    if (!isSuccess(asked))
        co_return ApiResult<TicketRequestAnswer>::failure(failureText);
    const QJsonObject answer = tryDecodeJsonMap(asked.body).value_or(QJsonObject());
    // The chat id is looked for first at the top level under chatId or chat_id, then under
    // data.chatId. Finding none still counts as success, with no chat id.
    std::optional<QString> chatId = chatIdIn(answer, {"chatId", "chat_id"});
    if (!chatId) {
        const QJsonValue data = answer.value(QLatin1StringView("data"));
        if (data.isObject())
            chatId = chatIdIn(data.toObject(), {"chatId"});
    }
    co_return ApiResult<TicketRequestAnswer>::success({.chatId = chatId, .failureText = failureText});
}

ApiResult<QString> EventsApi::ticketChatOf(const std::optional<RequestResult> &opened,
                                           const TicketRequestAnswer &asked)
{
    // `opened` is the result of another call. A missing or unanswered result gives the network
    // text; a non-2xx answer, a non-object answer or an answer without an id gives the failure
    // text kept from requestTickets.
    if (!opened || !opened->answered)
        return ApiResult<QString>::failure(ticketChatNetworkText);
    const std::optional<QJsonObject> answer = tryDecodeJsonMap(opened->body);
    const std::optional<QString> chatId =
        isSuccess(*opened) && answer ? chatIdIn(*answer, {"chatId", "chat_id"}) : std::nullopt;
    return chatId ? ApiResult<QString>::success(*chatId) : ApiResult<QString>::failure(asked.failureText);
}

QCoro::Task<QList<EventTravelStatus>> EventsApi::pendingDepartures() const
{
    // Options as a named local: g++ 12 mishandles temporaries inside a co_await expression.
    const RequestOptions options{.url = m_server.url(QStringLiteral("/event-rsvp/pending-departure")),
                                 .successStatus = 200,
                                 .deadline = timeout};
    const RequestResult result = co_await m_server.send(options);
    // Every failure gives an empty list, which cannot be told apart from having no pending
    // departures. Items must sit in an "items" array, and items that are not objects are skipped.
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

QCoro::Task<bool> EventsApi::departureAction(QString eventId, QString action,
                                             std::optional<int> minutes) const
{
    QJsonObject body{{QStringLiteral("action"), action}};
    // minutes is added only when given; for example, 10 minutes sends {"action": action,
    // "minutes": 10}.
    if (minutes)
        body.insert(QStringLiteral("minutes"), *minutes);
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(eventPath(eventId, QStringLiteral("/departure-action"))),
                                 .body = body,
                                 .deadline = timeout};
    const RequestResult result = co_await m_server.send(options);
    // Any answer with status 200 counts, whatever its body.
    co_return !result.skipped && result.status == 200;
}
