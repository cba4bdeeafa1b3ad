#include "api/api_client.h"

namespace {

// A list answer, or the list inside the named member; a missing or null member is an empty list.
ApiResult<QList<QJsonObject>> readList(const QJsonValue &answer, const QString &member)
{
    QJsonArray array;
    if (answer.isArray())
        array = answer.toArray();
    else if (answer.isObject() && answer[member].isArray())
        array = answer[member].toArray();
    else if (!answer.isObject() || !(answer[member].isNull() || answer[member].isUndefined()))
        return ApiResult<QList<QJsonObject>>::failure(RequestResult::unexpectedFormat);

    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue &element : std::as_const(array)) {
        if (!element.isObject())
            return ApiResult<QList<QJsonObject>>::failure(RequestResult::unexpectedFormat);
        objects.append(element.toObject());
    }
    return ApiResult<QList<QJsonObject>>::success(objects);
}

// Each object read by `Record::fromJson`; the first that cannot be read fails the whole list.
template <typename Record> ApiResult<QList<Record>> readRecords(const ApiResult<QList<QJsonObject>> &objects)
{
    if (!objects.ok())
        return ApiResult<QList<Record>>::failure(objects.error());
    QList<Record> records;
    records.reserve(objects.value().size());
    for (const QJsonObject &object : objects.value()) {
        QString error;
        std::optional<Record> record = Record::fromJson(object, &error);
        if (!record)
            return ApiResult<QList<Record>>::failure(RequestResult::unexpectedFormat + QStringLiteral(": ") +
                                                     error);
        records.append(std::move(*record));
    }
    return ApiResult<QList<Record>>::success(records);
}

} // namespace

ApiClient::ApiClient(const AppServer &server) : m_server(server) {}

QCoro::Task<RequestResult> ApiClient::request(QByteArray method, QString encodedPath, QueryItems query,
                                              std::optional<QJsonObject> body,
                                              std::optional<RequestCancellation> cancellation)
{
    RequestOptions options;
    options.method = method;
    options.url = m_server.url(encodedPath, query);
    if (body)
        options.body = *body;
    options.authenticated = false;
    options.deadline = 0ms;
    options.connectTimeout = connectTimeout;
    options.answerTimeout = answerTimeout;
    options.headers = {{"Accept", "application/json"}};
    options.cancellation = cancellation;
    co_return co_await m_server.send(options);
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::getObject(QString encodedPath,
                                                         std::optional<RequestCancellation> cancellation)
{
    QCoro::Task<RequestResult> sending = request("GET", encodedPath, {}, {}, cancellation);
    const RequestResult result = co_await sending;
    co_return result.object();
}

QCoro::Task<ApiResult<QList<QJsonObject>>> ApiClient::getList(QString encodedPath, QueryItems query,
                                                              QString member,
                                                              std::optional<RequestCancellation> cancellation)
{
    QCoro::Task<RequestResult> sending = request("GET", encodedPath, query, {}, cancellation);
    const RequestResult result = co_await sending;
    const ApiResult<QJsonValue> answer = result.json();
    if (!answer.ok())
        co_return ApiResult<QList<QJsonObject>>::failure(answer.error());
    co_return readList(answer.value(), member);
}

QCoro::Task<ApiResult<QList<QJsonObject>>> ApiClient::getEvents(QString from, std::optional<QString> to)
{
    QueryItems query{{QStringLiteral("from"), from}};
    if (to)
        query.append({QStringLiteral("to"), *to});
    co_return co_await getList(QStringLiteral("/events"), query, QStringLiteral("events"));
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::getEvent(QString slug)
{
    ApiResult<QJsonObject> answer = co_await getObject(QStringLiteral("/events/") + encodePathSegment(slug));
    if (!answer.ok())
        co_return answer;
    const QJsonValue event = answer.value().value(QStringLiteral("event"));
    if (event.isUndefined())
        co_return answer;
    if (!event.isObject())
        co_return ApiResult<QJsonObject>::failure(RequestResult::unexpectedFormat);
    co_return ApiResult<QJsonObject>::success(event.toObject());
}

QCoro::Task<ApiResult<QList<Band>>> ApiClient::getBands(QString search,
                                                        std::optional<RequestCancellation> cancellation)
{
    QueryItems query;
    if (!search.isEmpty())
        query.append({QStringLiteral("search"), search});
    const ApiResult<QList<QJsonObject>> bands =
        co_await getList(QStringLiteral("/bands"), query, QStringLiteral("bands"), cancellation);
    co_return readRecords<Band>(bands);
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::getBandDetail(QString slug,
                                                             std::optional<RequestCancellation> cancellation)
{
    co_return co_await getObject(QStringLiteral("/bands/") + encodePathSegment(slug), cancellation);
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::getLocationDetail(QString slug)
{
    co_return co_await getObject(QStringLiteral("/locations/") + encodePathSegment(slug));
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::getNowPlaying(QUrl url)
{
    // A plain request of its own: no base URL, no limits, no extra headers, no log.
    RequestOptions options;
    options.url = url;
    options.authenticated = false;
    options.deadline = 0ms;
    options.log = false;
    const RequestResult result = co_await m_server.send(options);
    const ApiResult<QJsonValue> answer = result.json();
    if (!answer.ok())
        co_return ApiResult<QJsonObject>::failure(answer.error());
    QJsonValue station = answer.value();
    if (station.isArray()) {
        const QJsonArray list = station.toArray();
        if (list.isEmpty())
            co_return ApiResult<QJsonObject>::failure(QStringLiteral("Keine Sendedaten"));
        station = list.first();
    }
    if (!station.isObject())
        co_return ApiResult<QJsonObject>::failure(RequestResult::unexpectedFormat);
    co_return ApiResult<QJsonObject>::success(station.toObject());
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::sendWunsch(WunschRequest wunsch)
{
    QJsonObject body{{QStringLiteral("stationId"), wunsch.stationId},
                     {QStringLiteral("name"), wunsch.name},
                     {QStringLiteral("w1"), wunsch.w1}};
    if (wunsch.message)
        body.insert(QStringLiteral("message"), *wunsch.message);
    if (!wunsch.w1Artist.isEmpty())
        body.insert(QStringLiteral("w1Artist"), wunsch.w1Artist);
    if (!wunsch.w1Title.isEmpty())
        body.insert(QStringLiteral("w1Title"), wunsch.w1Title);
    QCoro::Task<RequestResult> sending = request("POST", QStringLiteral("/wunschbox"), {}, body);
    const RequestResult result = co_await sending;
    co_return result.object();
}

QCoro::Task<ApiResult<QJsonObject>> ApiClient::login(QString username, QString password)
{
    const QJsonObject body{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
    QCoro::Task<RequestResult> sending = request("POST", QStringLiteral("/auth/login"), {}, body);
    const RequestResult result = co_await sending;
    co_return result.object();
}

QCoro::Task<std::optional<QJsonObject>> ApiClient::checkSession()
{
    const RequestResult result = co_await request("GET", QStringLiteral("/auth/session"));
    const ApiResult<QJsonObject> session = result.object();
    if (!session.ok())
        co_return std::nullopt;
    co_return session.value();
}
