/*
 * Backs the login form. The credentials are held locally, while loading and the error text are
 * read live from the auth notifier and canGoBack from the router. Changes in either object are
 * therefore forwarded as this object's changed signal. login ignores blank input and taps made
 * while loading, then awaits the auth notifier and pops the route once the login is accepted.
 */
#include "screens/sign_in/login_screen.h"

#include "navigation/router.h"
#include "providers/auth_notifier.h"

#include <QPointer>

LoginScreenState::LoginScreenState(Router &router, AuthNotifier &auth, QObject *parent)
    : QObject(parent), m_router(router), m_auth(auth)
{
    connect(&auth, &AuthNotifier::stateChanged, this, &LoginScreenState::changed);
    connect(&router, &Router::changed, this, &LoginScreenState::changed);
}

void LoginScreenState::setUsername(const QString &username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit changed();
}

void LoginScreenState::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit changed();
}

bool LoginScreenState::loading() const
{
    return m_auth.state().isLoading;
}

QString LoginScreenState::errorText() const
{
    return m_auth.state().errorText();
}

bool LoginScreenState::canGoBack() const
{
    return m_router.canPop();
}

void LoginScreenState::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit changed();
}

void LoginScreenState::login()
{
    const QString username = m_username.trimmed();
    // The username is trimmed, but the password is sent exactly as typed.
    if (username.isEmpty() || m_password.isEmpty() || loading())
        return;
    send(username, m_password);
}

void LoginScreenState::back()
{
    m_router.back();
}

QCoro::Task<> LoginScreenState::send(QString username, QString password)
{
    QPointer<LoginScreenState> self(this);
    Router &router = m_router;
    const bool accepted = co_await m_auth.login(username, password);
    // The router reference was copied before the await. pop runs only if this state still exists
    // and the login was accepted.
    if (self && accepted)
        router.pop();
}
