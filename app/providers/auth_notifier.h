#pragma once

#include "models/auth_state.h"

#include <QCoroTask>
#include <QObject>

class ApiClient;

// Holds the password sign-in state; checks the server session once when created.
class AuthNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AuthState state READ state NOTIFY stateChanged)
public:
    explicit AuthNotifier(ApiClient &api, QObject *parent = nullptr);

    const AuthState &state() const { return m_state; }

    // True when the server accepted the sign-in.
    QCoro::Task<bool> login(QString username, QString password);

signals:
    void stateChanged();

private:
    QCoro::Task<> checkSession();
    void setState(AuthState state);

    ApiClient &m_api;
    AuthState m_state;
};
