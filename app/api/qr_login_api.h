#pragma once

#include "api/api_result.h"
#include "models/qr_poll_answer.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class AppServer;

// The app server's calls of the QR sign-in: a code for this computer, the poll of that code, and
// the confirmation that a signed-in device gives for a scanned code. None of them retries.
// Codes are secrets until used: they never reach the log.
class QrLoginApi
{
public:
    static constexpr int defaultLifetimeSeconds = 300;

    // A code the server handed out for this computer.
    struct Code
    {
        QString text;
        int lifetimeSeconds = defaultLifetimeSeconds;
    };

    explicit QrLoginApi(const AppServer &server);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static QrLoginApi &instance();

    QCoro::Task<ApiResult<Code>> requestCode(QString deviceId) const;
    // None for any failure (status, time-out, connection, unreadable answer).
    QCoro::Task<std::optional<QrPollAnswer>> poll(QString code) const;
    // With the stored session token; the code as scanned, trimmed. The German text for the user
    // either way.
    QCoro::Task<ApiResult<QString>> confirm(QString code) const;

private:
    const AppServer &m_server;
};
