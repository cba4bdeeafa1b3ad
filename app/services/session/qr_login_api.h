#pragma once

#include "api/request_helper.h"
#include "models/qr_poll_answer.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class Preferences;

// The app server's calls of the QR sign-in: a code for this computer, the poll of that code, and
// the confirmation that a signed-in device gives for a scanned code. None of them retries.
// Codes are secrets until used: they never reach the log.
class QrLoginApi
{
public:
    static constexpr int defaultLifetimeSeconds = 300;

    struct Code
    {
        // Absent when the request failed; `error` then says why.
        std::optional<QString> code;
        int lifetimeSeconds = defaultLifetimeSeconds;
        QString error;
    };

    struct Confirmation
    {
        bool success = false;
        // The German text for the user.
        QString text;
    };

    QrLoginApi(QNetworkAccessManager &network, QPointer<Preferences> preferences, QString serverUrl);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static QrLoginApi &instance();

    QCoro::Task<Code> requestCode(QString deviceId) const;
    // None for any failure (status, time-out, connection, unreadable answer).
    QCoro::Task<std::optional<QrPollAnswer>> poll(QString code) const;
    // With the stored session token; the code as scanned, trimmed.
    QCoro::Task<Confirmation> confirm(QString code) const;

private:
    RequestHelper m_requests;
    QString m_serverUrl;
};
