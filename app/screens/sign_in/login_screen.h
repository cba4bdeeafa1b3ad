/*
 * Exposes the password sign-in page to QML: the typed user name and password, whether the password
 * is masked, and read-only loading, error and back-navigation state. Every property announces its
 * change through the single changed signal, and login passes the fields on to the private
 * coroutine send.
 */
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

class AuthNotifier;
class Router;

// The moderators' password sign-in. Progress and failures come from the password-session state.
class LoginScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)

public:
    LoginScreenState(Router &router, AuthNotifier &auth, QObject *parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool passwordHidden() const { return m_passwordHidden; }
    bool loading() const;
    QString errorText() const;
    bool canGoBack() const;

    Q_INVOKABLE void togglePasswordHidden();
    // Only with a user name (trimmed) and a password; back to the previous page on success.
    Q_INVOKABLE void login();
    Q_INVOKABLE void back();

signals:
    void changed();

private:
    // Takes both strings by value, so the coroutine keeps its own copies across its suspension
    // even if the fields are edited meanwhile.
    QCoro::Task<> send(QString username, QString password);

    // Held as references, so the router and the auth notifier must outlive this object.
    Router &m_router;
    AuthNotifier &m_auth;
    QString m_username;
    QString m_password;
    bool m_passwordHidden = true;
};
