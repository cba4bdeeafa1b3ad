#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <chrono>

using FormFields = QList<QPair<QString, QString>>;

// Fields as "a=1&b=2", every reserved character percent-encoded (queries and form bodies).
QString formEncode(const FormFields &fields);

// What a sign-in endpoint answered, or why nothing arrived.
struct SignInHttpAnswer
{
    int status = 0;
    // The answer's fields, from JSON or from a form-encoded body; empty for anything else.
    QJsonObject fields;
    // A transport failure: no connection, a reset or the time limit. It names "network", so
    // the page shows the network text.
    QString error;

    bool answered() const { return error.isEmpty(); }
    bool succeeded() const { return answered() && status >= 200 && status <= 299; }
};

// Posts to the providers' and the identity service's endpoints with a time limit. Bodies hold
// codes, verifiers and tokens, so nothing here is logged but a path and a status.
class SignInHttp : public QObject
{
    Q_OBJECT
public:
    explicit SignInHttp(std::chrono::milliseconds limit = std::chrono::seconds(15),
                        QObject *parent = nullptr);

    QCoro::Task<SignInHttpAnswer> postForm(QUrl url, FormFields fields);
    QCoro::Task<SignInHttpAnswer> postJson(QUrl url, QJsonObject body);

private:
    QCoro::Task<SignInHttpAnswer> post(QNetworkRequest request, QByteArray body);

    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_limit;
};
