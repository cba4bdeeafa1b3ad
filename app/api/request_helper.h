#pragma once

#include "api/api_result.h"
#include "api/request_cancellation.h"
#include "platform/preferences.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

using namespace std::chrono_literals;

// Answers from hosts other than the app server (a station's now-playing, the geocoder) are read up
// to this size; a larger one fails the call.
inline constexpr qint64 otherHostAnswerBytes = 2 * 1024 * 1024;

struct RequestOptions
{
    QByteArray method = "GET";
    QUrl url;
    // Sent as JSON with "Content-Type: application/json" when present.
    std::optional<QJsonValue> body;
    // JSON text sent as it is, instead of `body`, where the order of an object's keys matters.
    std::optional<QByteArray> jsonText;
    // Sends "Authorization: Bearer" with "chat_jwt" as stored at the moment of the call;
    // without a stored token the request is skipped.
    bool authenticated = true;
    // The one status that counts as success, as the app server's own calls check it; without
    // one, any 2xx does.
    std::optional<int> successStatus;
    // Whole-call limit; zero means none.
    std::chrono::milliseconds deadline = 10s;
    // Limits for reaching the server and for silence while the answer arrives; zero means none.
    std::chrono::milliseconds connectTimeout = 0ms;
    std::chrono::milliseconds answerTimeout = 0ms;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Ends the call when its answer's body would pass this many bytes; zero means no limit.
    qint64 maxBodyBytes = 0;
    // Writes the request, answer and error lines to the debug log.
    bool log = true;
    // Aborts the call when cancelled; a call cancelled before it starts is not sent.
    std::optional<RequestCancellation> cancellation;
};

struct RequestResult
{
    static const QString unexpectedFormat;

    // HTTP status; 0 when no answer arrived.
    int status = 0;
    // The decoded answer; null when the answer was empty or not JSON.
    QJsonValue jsonBody;
    // The answer as it arrived.
    QByteArray body;
    // True when a whole answer arrived, whatever its status; false after a network error or a limit.
    bool answered = false;
    // Empty on success: a success status with an empty or decodable body.
    QString error;
    // True when the call was not sent because no session token is stored.
    bool skipped = false;
    // True when a time limit ended the call.
    bool timedOut = false;

    bool ok() const { return !skipped && error.isEmpty(); }
    // The decoded answer of a success, else the failure's text.
    ApiResult<QJsonValue> json() const;
    // The same, and a failure with `unexpectedFormat` when the answer is no JSON object.
    ApiResult<QJsonObject> object() const;
};

// The one way the program sends its own HTTP requests: JSON in and out, a bearer token read at
// call time, limits per call, and a result value instead of exceptions.
class RequestHelper
{
public:
    RequestHelper(QNetworkAccessManager &network, QPointer<Preferences> preferences);

    QCoro::Task<RequestResult> send(RequestOptions options) const;

private:
    QNetworkAccessManager &m_network;
    QPointer<Preferences> m_preferences;
};
