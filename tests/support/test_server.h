#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>

// Drives the app-server test double: starts it on a free loopback port and talks to its
// control routes. Every call waits for the double's answer.
class TestServer
{
public:
    // The app-server double, or the call-server double beside it (same start and control).
    enum class Double { AppServer, CallServer };

    explicit TestServer(Double which = Double::AppServer);
    ~TestServer();

    // False when the double did not come up; `errorText()` says why. Port 0 means a free one;
    // `arguments` go to the double after its own
    // ("--demo": the fuller demo data set instead of the tests' seed).
    bool start(int port = 0, const QStringList &arguments = {});
    QString errorText() const { return m_error; }

    // The server root, e.g. "http://127.0.0.1:40123".
    QString baseUrl() const;

    void reset();
    // Requests the app sent, oldest first; `path` filters by exact path when given.
    QJsonArray requests(const QString &path = {});
    QJsonArray contractFailures();

    struct Answer
    {
        QString method = QStringLiteral("GET");
        QString path;
        int status = 200;
        QJsonValue body;
        // A raw body instead of JSON, e.g. broken JSON.
        QString raw;
        // Header names to values, e.g. "location".
        QJsonObject headers;
        int delayMs = 0;
        int times = 1;
        // Waits for releaseHeld() (or a reset) before it answers.
        bool held = false;
    };
    void setNextAnswer(const Answer &answer);
    // Answers every held request; returns how many there were.
    int releaseHeld();
    int emitEvent(const QString &event, const QJsonValue &data, const QString &userId = {});
    QJsonArray sockets();

    QJsonValue control(const QByteArray &method, const QString &path, const QJsonValue &body = {});

private:
    Double m_double;
    QProcess m_process;
    QNetworkAccessManager m_network;
    int m_port = 0;
    QString m_error;
};
