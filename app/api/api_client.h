#pragma once

#include "api/api_result.h"
#include "api/app_server.h"
#include "api/request_cancellation.h"
#include "models/band.h"
#include "models/event.h"
#include "models/now_playing.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct WunschRequest
{
    std::optional<QString> message;
    QString name;
    QString stationId;
    QString w1;
    QString w1Artist;
    QString w1Title;
};

// The REST client of the app server's public content and of the stations' now-playing services.
// It sends no session token. Failures (no connection within 15 s, no answer within 30 s, a status
// outside 2xx, an answer of the wrong shape) reach the caller as the result's error.
class ApiClient
{
public:
    static constexpr auto connectTimeout = 15s;
    static constexpr auto answerTimeout = 30s;
    static constexpr std::chrono::milliseconds nowPlayingLimit = 15s;

    explicit ApiClient(const AppServer &server);

    // An event that cannot be read fails the call, naming the field.
    QCoro::Task<ApiResult<QList<Event>>> getEvents(QString from, std::optional<QString> to = {},
                                                   std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<Event>> getEvent(QString slug,
                                           std::optional<RequestCancellation> cancellation = {});
    // A band that cannot be read fails the whole list, naming the field.
    QCoro::Task<ApiResult<QList<Band>>> getBands(QString search = {},
                                                 std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<QJsonObject>> getBandDetail(QString slug,
                                                      std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<QJsonObject>>
    getLocationDetail(QString slug, std::optional<RequestCancellation> cancellation = {});
    // One station's record from its now-playing service; a list answer counts by its first
    // element. The whole call gets `limit`; cancelling `cancellation` aborts it.
    QCoro::Task<ApiResult<NowPlaying>> getNowPlaying(QUrl url,
                                                     std::chrono::milliseconds limit = nowPlayingLimit,
                                                     std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<QJsonObject>> sendWunsch(WunschRequest request);
    QCoro::Task<ApiResult<QJsonObject>> login(QString username, QString password);
    // Never fails: every failure gives no value.
    QCoro::Task<std::optional<QJsonObject>> checkSession();

private:
    RequestOptions options(const QByteArray &method, const QString &encodedPath,
                           const QueryItems &query) const;
    QCoro::Task<RequestResult> request(QByteArray method, QString encodedPath, QueryItems query = {},
                                       std::optional<QJsonObject> body = {},
                                       std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<QJsonObject>> getObject(QString encodedPath,
                                                  std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<QList<QJsonObject>>> getList(QString encodedPath, QueryItems query, QString member,
                                                       std::optional<RequestCancellation> cancellation = {});

    const AppServer &m_server;
};
