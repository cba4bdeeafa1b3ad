/*
 * Fetches the drinks area's data from the app server and never hands a failure to the caller. Each
 * list call goes through fetchArray, which gives an array only on status 200, and a missing array
 * becomes an empty list wrapped in success. The drink-client lookup likewise gives nullopt for any
 * failure. Calls carry only the headers passed to them. gatherings adds the stored token as a
 * bearer header and sends nothing when no token is stored.
 */
#include "api/drinks_api.h"

#include "api/app_server.h"

#include <QJsonArray>

namespace {

const QPair<QByteArray, QByteArray> acceptJson{"Accept", "application/json"};

} // namespace

DrinksApi::DrinksApi(const AppServer &server) : m_server(server) {}

QCoro::Task<std::optional<QJsonObject>> DrinksApi::drinkClient(QString clientId,
                                                               std::chrono::milliseconds timeout) const
{
    // A blank id such as "  " is never sent; surrounding spaces are trimmed before the id is
    // encoded as one path segment.
    const QString trimmed = clientId.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    RequestOptions options{.url = m_server.url(QStringLiteral("/beer-clients/") + encodePathSegment(trimmed)),
                           .authenticated = false,
                           .successStatus = 200,
                           .deadline = timeout};
    const RequestResult result = co_await m_server.send(options);
    // Any status but 200, or a body that is not a JSON object, gives no record.
    if (result.status != 200 || !result.jsonBody.isObject())
        co_return std::nullopt;
    co_return result.jsonBody.toObject();
}

QCoro::Task<std::optional<QJsonArray>> DrinksApi::fetchArray(QString path, Headers headers,
                                                             RequestCancellation cancellation) const
{
    RequestOptions options{.url = m_server.url(path),
                           .authenticated = false,
                           .successStatus = 200,
                           .deadline = liveDataTimeout,
                           .headers = std::move(headers),
                           .cancellation = cancellation};
    const RequestResult result = co_await m_server.send(options);
    // A failure is only logged with its path and status, and then looks to the caller the same as
    // an empty answer.
    if (result.status != 200 || !result.jsonBody.isArray()) {
        qDebug() << "[LiveDrinkData]" << path << "gave nothing, status" << result.status;
        co_return std::nullopt;
    }
    co_return result.jsonBody.toArray();
}

QCoro::Task<ApiResult<QList<BeerCheckin>>> DrinksApi::beerCheckins(RequestCancellation cancellation) const
{
    const Headers headers{acceptJson};
    const std::optional<QJsonArray> array =
        co_await fetchArray(QStringLiteral("/beer-checkins"), headers, cancellation);
    // listFromJson decides which elements count, and a missing array gives an empty list.
    co_return ApiResult<QList<BeerCheckin>>::success(array ? BeerCheckin::listFromJson(*array)
                                                           : QList<BeerCheckin>());
}

QCoro::Task<ApiResult<QList<EventLocation>>>
DrinksApi::todayEventLocations(RequestCancellation cancellation) const
{
    const Headers headers{acceptJson};
    const std::optional<QJsonArray> array =
        co_await fetchArray(QStringLiteral("/beer-map-locations"), headers, cancellation);
    co_return ApiResult<QList<EventLocation>>::success(array ? EventLocation::listFromJson(*array)
                                                             : QList<EventLocation>());
}

QCoro::Task<ApiResult<QList<Gathering>>> DrinksApi::gatherings(RequestCancellation cancellation) const
{
    // Without a stored token no request goes out, and the empty list cannot be told apart from a
    // server that has no gatherings.
    const std::optional<QString> token = m_server.token();
    if (!token)
        co_return ApiResult<QList<Gathering>>::success({});
    // The token goes in an explicit header with authenticated false, so AppServer reads it from
    // this header for its refusal check and its 401 report.
    const Headers headers{acceptJson, {"Authorization", "Bearer " + token->toUtf8()}};
    const std::optional<QJsonArray> array =
        co_await fetchArray(QStringLiteral("/gatherings"), headers, cancellation);
    co_return ApiResult<QList<Gathering>>::success(array ? Gathering::listFromJson(*array)
                                                         : QList<Gathering>());
}
