#pragma once

#include "services/session/oauth_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <optional>

class AppLinks;
class Preferences;
class Router;

// The provider sign-in page: Google, GitHub and Apple buttons, and e-mail sign-in links that
// open the program while the page is shown.
class OAuthLoginScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    // "google", "github", "apple", "emaillink", or empty while none runs.
    Q_PROPERTY(QString runningProvider READ runningProvider NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool emailDialogOpen READ emailDialogOpen NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)

public:
    struct Dependencies
    {
        Router &router;
        OAuthService &oauth;
        QPointer<AppLinks> links;
        QPointer<Preferences> preferences;
    };

    OAuthLoginScreenState(Dependencies dependencies, std::optional<QString> next, QObject *parent = nullptr);
    // A sign-in still waiting when the page closes ends as cancelled.
    ~OAuthLoginScreenState() override;

    // The user's text for a provider error; the first rule that matches wins.
    static QString errorTextFor(const QString &error);

    QString runningProvider() const { return m_running; }
    bool busy() const { return !m_running.isEmpty(); }
    QString errorText() const { return m_error; }
    bool emailDialogOpen() const { return m_emailDialogOpen; }
    QString fallbackEmail() const { return m_fallbackEmail; }
    bool canGoBack() const;

    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void signInWithGitHub();
    Q_INVOKABLE void signInWithApple();
    // The e-mail dialog's "Bestätigen" with the typed address, and its other ways to close (a
    // no-op once it is closed).
    Q_INVOKABLE void confirmEmail(const QString &address);
    Q_INVOKABLE void dismissEmailDialog();
    Q_INVOKABLE void back();

signals:
    void changed();

private:
    QCoro::Task<> signIn(QString provider, std::function<QCoro::Task<OAuthService::Outcome>()> action);
    QCoro::Task<> handleLink(QString link);
    void signInWithLink(const QString &address, const QString &link);

    Dependencies m_deps;
    std::optional<QString> m_next;
    QString m_running;
    QString m_error;
    QString m_fallbackEmail;
    bool m_emailDialogOpen = false;
    // Sign-ins whose action has started and not yet answered (a link may start one while another runs).
    int m_awaiting = 0;
    // The link that waits for the address typed into the dialog.
    QString m_dialogLink;
};
