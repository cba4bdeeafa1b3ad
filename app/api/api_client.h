#pragma once

#include "api/api_result.h"
#include "api/app_server.h"
#include "api/request_cancellation.h"
#include "models/band.h"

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

    explicit ApiClient(const AppServer &server);

    QCoro::Task<ApiResult<QList<QJsonObject>>> getEvents(QString from, std::optional<QString> to = {});
    QCoro::Task<ApiResult<QJsonObject>> getEvent(QString slug);
    // A band that cannot be read fails the whole list, naming the field.
    QCoro::Task<ApiResult<QList<Band>>> getBands(QString search = {},
                                                 std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<QJsonObject>> getBandDetail(QString slug,
                                                      std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<QJsonObject>> getLocationDetail(QString slug);
    QCoro::Task<ApiResult<QJsonObject>> getNowPlaying(QUrl url);
    QCoro::Task<ApiResult<QJsonObject>> sendWunsch(WunschRequest request);
    QCoro::Task<ApiResult<QJsonObject>> login(QString username, QString password);
    // Never fails: every failure gives no value.
    QCoro::Task<std::optional<QJsonObject>> checkSession();

private:
    QCoro::Task<RequestResult> request(QByteArray method, QString encodedPath, QueryItems query = {},
                                       std::optional<QJsonObject> body = {},
                                       std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<QJsonObject>> getObject(QString encodedPath,
                                                  std::optional<RequestCancellation> cancellation = {});
    QCoro::Task<ApiResult<QList<QJsonObject>>> getList(QString encodedPath, QueryItems query, QString member,
                                                       std::optional<RequestCancellation> cancellation = {});

    const AppServer &m_server;
};
