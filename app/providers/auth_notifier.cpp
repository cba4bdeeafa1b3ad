/*
 * Keeps the password sign-in state: the constructor starts a session check, and login replaces the
 * state with what the server answers. Each step goes through setState, which emits stateChanged,
 * so a page sees loading set before each request and cleared after it.
 */
#include "providers/auth_notifier.h"

#include "api/api_client.h"
#include "utils/json_fields.h"

#include <QJsonObject>
#include <QPointer>

AuthNotifier::AuthNotifier(ApiClient &api, QObject *parent) : QObject(parent), m_api(api)
{
    checkSession();
}

void AuthNotifier::setState(AuthState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<> AuthNotifier::checkSession()
{
    // The notifier may be destroyed while the request is pending; the guard keeps the coroutine
    // from touching it afterwards.
    QPointer<AuthNotifier> self(this);
    setState(m_state.copyWith({.isLoading = true}));
    const std::optional<QJsonObject> answer = co_await m_api.checkSession();
    if (!self)
        co_return;
    // Only a JSON true counts as signed in; a missing answer, a missing field or any other value
    // marks the user signed out.
    if (answer && answer->value(QStringLiteral("loggedIn")) == QJsonValue(true)) {
        setState(m_state.copyWith({.isLoading = false,
                                   .isLoggedIn = true,
                                   .role = jsonString(answer->value(QStringLiteral("role"))),
                                   .username = jsonString(answer->value(QStringLiteral("username")))}));
    } else {
        setState(m_state.copyWith({.isLoading = false, .isLoggedIn = false}));
    }
}

QCoro::Task<bool> AuthNotifier::login(QString username, QString password)
{
    QPointer<AuthNotifier> self(this);
    setState(m_state.copyWith({.isLoading = true}));
    const ApiResult<QJsonObject> answer = co_await m_api.login(username, password);
    if (!self)
        co_return false;
    if (!answer.ok()) {
        setState(m_state.copyWith({.error = answer.error(), .isLoading = false, .isLoggedIn = false}));
        co_return false;
    }
    const QJsonObject &body = answer.value();
    if (body.value(QStringLiteral("success")) == QJsonValue(true)) {
        setState(m_state.copyWith(
            {.isLoading = false,
             .isLoggedIn = true,
             .role = jsonString(body.value(QStringLiteral("role"))),
             .username = jsonString(body.value(QStringLiteral("username"))).value_or(username)}));
        co_return true;
    }
    // The server refused: its message becomes the error, or a fixed fallback text when it sent
    // none.
    setState(m_state.copyWith({.error = jsonString(body.value(QStringLiteral("message")))
                                            .value_or(QStringLiteral("Login fehlgeschlagen")),
                               .isLoading = false,
                               .isLoggedIn = false}));
    co_return false;
}
