#include "providers/live_drink_data.h"

#include "api/app_server.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"

#include <QJsonArray>

#include <algorithm>

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

const QPair<QByteArray, QByteArray> acceptJson{"Accept", "application/json"};

// The answer's array on status 200; none otherwise.
QCoro::Task<std::optional<QJsonArray>> fetchArray(const AppServer *server, QString path, Headers headers,
                                                  RequestCancellation cancellation)
{
    RequestOptions options{.url = server->url(path),
                           .authenticated = false,
                           .successStatus = 200,
                           .deadline = LiveDrinkData::timeout,
                           .headers = std::move(headers),
                           .cancellation = cancellation};
    const RequestResult result = co_await server->send(options);
    if (result.status != 200 || !result.jsonBody.isArray()) {
        qDebug() << "[LiveDrinkData]" << path << "gave nothing, status" << result.status;
        co_return std::nullopt;
    }
    co_return result.jsonBody.toArray();
}

} // namespace

namespace LiveDrinkData {

QCoro::Task<ApiResult<QList<BeerCheckin>>> fetchBeerCheckins(const AppServer *server,
                                                             RequestCancellation cancellation)
{
    const Headers headers{acceptJson};
    const std::optional<QJsonArray> array =
        co_await fetchArray(server, QStringLiteral("/beer-checkins"), headers, cancellation);
    co_return ApiResult<QList<BeerCheckin>>::success(array ? BeerCheckin::listFromJson(*array)
                                                           : QList<BeerCheckin>());
}

QCoro::Task<ApiResult<QList<EventLocation>>> fetchTodayEventLocations(const AppServer *server,
                                                                      RequestCancellation cancellation)
{
    const Headers headers{acceptJson};
    const std::optional<QJsonArray> array =
        co_await fetchArray(server, QStringLiteral("/beer-map-locations"), headers, cancellation);
    co_return ApiResult<QList<EventLocation>>::success(array ? EventLocation::listFromJson(*array)
                                                             : QList<EventLocation>());
}

QCoro::Task<ApiResult<QList<Gathering>>> fetchVisibleGatherings(const AppServer *server,
                                                                QPointer<Preferences> preferences,
                                                                RequestCancellation cancellation)
{
    const std::optional<QString> token = server->token();
    if (!token)
        co_return ApiResult<QList<Gathering>>::success({});
    const QString ownClientId =
        preferences ? preferences->getString(QString(SessionKeys::beerClientId)).value_or(QString()).trimmed()
                    : QString();
    const Headers headers{acceptJson, {"Authorization", "Bearer " + token->toUtf8()}};
    const std::optional<QJsonArray> array =
        co_await fetchArray(server, QStringLiteral("/gatherings"), headers, cancellation);
    QList<Gathering> visible = array ? Gathering::listFromJson(*array) : QList<Gathering>();
    visible.removeIf([&](const Gathering &gathering) { return !gathering.visibleTo(ownClientId); });
    co_return ApiResult<QList<Gathering>>::success(visible);
}

} // namespace LiveDrinkData
