/*
 * Builds the app server's public REST calls and a station's now-playing call on top of
 * AppServer::send, and turns each answer into typed records. Every app-server call starts from
 * options(), which fixes the URL under the server's REST root, the JSON Accept header and both
 * timeouts, and leaves the session token off. request() adds an optional body and cancellation to
 * those options. getObject and getList unwrap the answer into one object or a list of objects, and
 * readRecords then reads each object through the record type's fromJson. Every failure reaches the
 * caller as the error text of an ApiResult.
 */
#include "api/api_client.h"

#include <QJsonDocument>

namespace {

// A list answer, or the list inside the named member; a missing or null member is an empty list.
ApiResult<QList<QJsonObject>> readList(const QJsonValue &answer, const QString &member)
{
    // Three shapes are accepted: a top-level array, an object whose member is an array, or an
    // object whose member is null or missing, which leaves the array empty. For example,
    // {"events": null} gives a successful empty list, while a top-level string or {"events": "x"}
    // fails as unexpected format.
    QJsonArray array;
    if (answer.isArray())
        array = answer.toArray();
    else if (answer.isObject() && answer[member].isArray())
        array = answer[member].toArray();
    else if (!answer.isObject() || !(answer[member].isNull() || answer[member].isUndefined()))
        return ApiResult<QList<QJsonObject>>::failure(RequestResult::unexpectedFormat);

    QList<QJsonObject> objects;
    objects.reserve(array.size());
    // A single non-object element, as in [{...}, 3], fails the whole list instead of being
    // skipped.
    for (const QJsonValue &element : std::as_const(array)) {
        if (!element.isObject())
            return ApiResult<QList<QJsonObject>>::failure(RequestResult::unexpectedFormat);
        objects.append(element.toObject());
    }
    return ApiResult<QList<QJsonObject>>::success(objects);
}

// One object read by `Record::fromJson`; a failure names the field.
template <typename Record> ApiResult<Record> readRecord(const QJsonObject &object)
{
    QString error;
    // On failure, fromJson writes its reason into `error`, and the result's text becomes
    // unexpectedFormat, then ": ", then that reason.
    std::optional<Record> record = Record::fromJson(object, &error);
    if (!record)
        return ApiResult<Record>::failure(RequestResult::unexpectedFormat + QStringLiteral(": ") + error);
    return ApiResult<Record>::success(std::move(*record));
}

// Each object read by `Record::fromJson`; the first that cannot be read fails the whole list.
template <typename Record> ApiResult<QList<Record>> readRecords(const ApiResult<QList<QJsonObject>> &objects)
{
    // An earlier failure, such as a lost connection reported by getList, passes through with its
    // own text unchanged.
    if (!objects.ok())
        return ApiResult<QList<Record>>::failure(objects.error());
    QList<Record> records;
    records.reserve(objects.value().size());
    for (const QJsonObject &object : objects.value()) {
        ApiResult<Record> record = readRecord<Record>(object);
        if (!record.ok())
            return ApiResult<QList<Record>>::failure(record.error());
        records.append(std::move(record.value()));
    }
    return ApiResult<QList<Record>>::success(records);
}

// A text as a JSON string: a one-element array writes it with JSON's escapes, then loses its brackets.
QByteArray jsonString(const QString &text)
{
    // Compact output writes no spaces, so the first and last bytes are always the brackets. For
    // example, the text a"b is written as ["a\"b"], and mid(1, size - 2) leaves "a\"b" with its
    // quotes and escape.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// One JSON object of text members, written in the given order.
QByteArray orderedTextObject(const QList<QPair<QString, QString>> &members)
{
    // Each pair is written exactly as given, so the same key given twice is written twice.
    QByteArrayList pairs;
    for (const auto &[key, value] : members)
        pairs.append(jsonString(key) + ':' + jsonString(value));
    return '{' + pairs.join(',') + '}';
}

} // namespace

ApiClient::ApiClient(const AppServer &server) : m_server(server) {}

RequestOptions ApiClient::options(const QByteArray &method, const QString &encodedPath,
                                  const QueryItems &query) const
{
    // authenticated is false and the only header is Accept, so AppServer finds no token to carry.
    // A 401 on these calls therefore never reports the session as refused.
    RequestOptions options;
    options.method = method;
    options.url = m_server.url(encodedPath, query);
    options.authenticated = false;
    options.deadline = 0ms;
    options.connectTimeout = connectTimeout;
    options.answerTimeout = answerTimeout;
    options.headers = {{"Accept", "application/json"}};
    return options;
}

QCoro::Task<RequestResult> ApiClient::request(QByteArray method, QString encodedPath, QueryItems query,
                                              std::optional<QJsonObject> body,
                                              std::optional<RequestCancellation> cancellation)
{
    // Without a body, sent.body keeps its default. An empty cancellation is passed through as
    // none.
    RequestOptions sent = options(method, encodedPath, query);
    if (body)
        sent.body = *body;
    sent.cancellation = cancellation;
    co_return co_await m_server.send(sent);
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::getObject(QString encodedPath,
                                                         std::optional<RequestCancellation> cancellation)
{
    QCoro::Task<RequestResult> sending = request("GET", encodedPath, {}, {}, cancellation);
    // The answer's object, or the failure that RequestResult::object gives for it.
    const RequestResult result = co_await sending;
    co_return result.object();
}

QCoro::Task<ApiResult<QList<QJsonObject>>> ApiClient::getList(QString encodedPath, QueryItems query,
                                                              QString member,
                                                              std::optional<RequestCancellation> cancellation)
{
    QCoro::Task<RequestResult> sending = request("GET", encodedPath, query, {}, cancellation);
    const RequestResult result = co_await sending;
    // json() runs first, so a failed request or an unreadable body fails here with its own text;
    // only a readable answer reaches readList.
    const ApiResult<QJsonValue> answer = result.json();
    if (!answer.ok())
        co_return ApiResult<QList<QJsonObject>>::failure(answer.error());
    co_return readList(answer.value(), member);
}

QCoro::Task<ApiResult<QList<Event>>> ApiClient::getEvents(QString from, std::optional<QString> to,
                                                          std::optional<RequestCancellation> cancellation)
{
    // `from` is always sent and `to` only when it is given. For example, from "x" without `to`
    // gives the single query item from=x.
    QueryItems query{{QStringLiteral("from"), from}};
    if (to)
        query.append({QStringLiteral("to"), *to});
    const ApiResult<QList<QJsonObject>> events =
        co_await getList(QStringLiteral("/events"), query, QStringLiteral("events"), cancellation);
    // Events may come as a bare array or under an "events" member, and the first event that cannot
    // be read fails the list.
    co_return readRecords<Event>(events);
}

QCoro::Task<ApiResult<Event>> ApiClient::getEvent(QString slug,
                                                  std::optional<RequestCancellation> cancellation)
{
    const ApiResult<QJsonObject> answer =
        co_await getObject(QStringLiteral("/events/") + encodePathSegment(slug), cancellation);
    if (!answer.ok())
        co_return ApiResult<Event>::failure(answer.error());
    QJsonObject object = answer.value();
    // The event may come bare or wrapped in an "event" member. A missing member reads the whole
    // answer as the event, while a member that is present but not an object, null included, fails.
    const QJsonValue member = object.value(QStringLiteral("event"));
    if (!member.isUndefined()) {
        if (!member.isObject())
            co_return ApiResult<Event>::failure(RequestResult::unexpectedFormat);
        object = member.toObject();
    }
    co_return readRecord<Event>(object);
}

QCoro::Task<ApiResult<QList<Band>>> ApiClient::getBands(QString search,
                                                        std::optional<RequestCancellation> cancellation)
{
    QueryItems query;
    // An empty search sends no search item at all, rather than search= with nothing after it.
    if (!search.isEmpty())
        query.append({QStringLiteral("search"), search});
    const ApiResult<QList<QJsonObject>> bands =
        co_await getList(QStringLiteral("/bands"), query, QStringLiteral("bands"), cancellation);
    co_return readRecords<Band>(bands);
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::getBandDetail(QString slug,
                                                             std::optional<RequestCancellation> cancellation)
{
    // The detail object is handed back as the server sent it, without being read into a record.
    co_return co_await getObject(QStringLiteral("/bands/") + encodePathSegment(slug), cancellation);
}

QCoro::Task<ApiResult<QJsonObject>>
ApiClient::getLocationDetail(QString slug, std::optional<RequestCancellation> cancellation)
{
    co_return co_await getObject(QStringLiteral("/locations/") + encodePathSegment(slug), cancellation);
}

QCoro::Task<ApiResult<NowPlaying>> ApiClient::getNowPlaying(QUrl url, std::chrono::milliseconds limit,
                                                            std::optional<RequestCancellation> cancellation)
{
    // A plain request of its own: no base URL, no extra headers, no log.
    RequestOptions options;
    // The URL is used as given and does not go through m_server.url, so it can point at another
    // host. With no Authorization header and authenticated false, no token is carried.
    options.url = url;
    options.authenticated = false;
    // `limit` becomes the call's deadline, and the answer body is capped at otherHostAnswerBytes.
    options.deadline = limit;
    options.maxBodyBytes = otherHostAnswerBytes;
    options.log = false;
    options.cancellation = cancellation;
    const RequestResult result = co_await m_server.send(options);
    const ApiResult<QJsonValue> answer = result.json();
    if (!answer.ok())
        co_return ApiResult<NowPlaying>::failure(answer.error());
    QJsonValue station = answer.value();
    // A list answer counts only by its first element. An empty list fails with its own fixed text
    // rather than the format text.
    if (station.isArray()) {
        const QJsonArray list = station.toArray();
        if (list.isEmpty())
            co_return ApiResult<NowPlaying>::failure(QStringLiteral("Keine Sendedaten"));
        station = list.first();
    }
    // Anything else fails as unexpected format, such as a number or a list whose first element is
    // a string.
    if (!station.isObject())
        co_return ApiResult<NowPlaying>::failure(RequestResult::unexpectedFormat);
    QString error;
    std::optional<NowPlaying> record = NowPlaying::fromJson(station.toObject(), &error);
    // This failure is fromJson's bare reason, without the unexpectedFormat prefix that readRecord
    // adds.
    if (!record)
        co_return ApiResult<NowPlaying>::failure(error);
    co_return ApiResult<NowPlaying>::success(std::move(*record));
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::sendWunsch(WunschRequest wunsch)
{
    // The receiving side reads the members in this order.
    QList<QPair<QString, QString>> members{{QStringLiteral("stationId"), wunsch.stationId},
                                           {QStringLiteral("name"), wunsch.name},
                                           {QStringLiteral("w1"), wunsch.w1}};
    // `message` goes in whenever it is set, even when empty; the artist and the title go in only
    // when non-empty.
    if (wunsch.message)
        members.append({QStringLiteral("message"), *wunsch.message});
    if (!wunsch.w1Artist.isEmpty())
        members.append({QStringLiteral("w1Artist"), wunsch.w1Artist});
    if (!wunsch.w1Title.isEmpty())
        members.append({QStringLiteral("w1Title"), wunsch.w1Title});
    RequestOptions sent = options("POST", QStringLiteral("/wunschbox"), {});
    // jsonText carries the hand-written text, so the member order above survives. A QJsonObject
    // body would write its keys sorted.
    sent.jsonText = orderedTextObject(members);
    // The request is sent straight through m_server rather than through request(), because its
    // body is text rather than an object; it has no cancellation.
    const RequestResult result = co_await m_server.send(sent);
    co_return result.object();
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::login(QString username, QString password)
{
    // The answer object is returned unread, and a failure keeps the text that
    // RequestResult::object gives.
    const QJsonObject body{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
    QCoro::Task<RequestResult> sending = request("POST", QStringLiteral("/auth/login"), {}, body);
    const RequestResult result = co_await sending;
    co_return result.object();
}

QCoro::Task<std::optional<QJsonObject>> ApiClient::checkSession()
{
    const RequestResult result = co_await request("GET", QStringLiteral("/auth/session"));
    // Every failure, whatever its cause, becomes nullopt, so the caller cannot tell a refused
    // session from a lost connection.
    const ApiResult<QJsonObject> session = result.object();
    if (!session.ok())
        co_return std::nullopt;
    co_return session.value();
}
