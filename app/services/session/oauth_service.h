#pragma once

#include "api/api_result.h"
#include "models/oauth_result.h"
#include "platform/provider_sign_in.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class AppServer;
class LocalSession;

// Sign-in through a provider account (its ID token exchanged at the app server for the
// program's own session), the pseudonym choice, and sign-out.
class OAuthService : public QObject
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView emailPendingKey{"email_signin_pending"};

    // A sign-in's outcome: a session, none (the provider gave no account or the server refused
    // the exchange), or the provider's error text.
    using Outcome = ApiResult<std::optional<OAuthResult>>;

    struct Dependencies
    {
        const AppServer &server;
        LocalSession &session;
        // Missing: provider sign-in fails with the registry's reason; sign-out goes on without it.
        QPointer<ProviderSignIn> provider;
    };

    explicit OAuthService(Dependencies dependencies, QObject *parent = nullptr);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static OAuthService &instance();

    QCoro::Task<Outcome> signInWithGoogle();
    QCoro::Task<Outcome> signInWithGitHub();
    QCoro::Task<Outcome> signInWithApple();
    // False where the platform has no Apple sign-in (nor any without a provider service).
    bool offersApple() const;
    // Ends a provider sign-in that waits on the member outside the program as cancelled.
    void cancelSignIn();
    QCoro::Task<bool> isEmailSignInLink(QString link);
    QCoro::Task<Outcome> signInWithEmailLink(QString email, QString link);
    // True when the server took the name; the name it answers is stored.
    QCoro::Task<bool> setPseudonym(QString pseudonym);
    // Ends the session on this computer; never fails.
    QCoro::Task<> signOut();

private:
    QCoro::Task<Outcome> signInWith(ProviderSignIn::Provider provider);
    QCoro::Task<Outcome> exchangeToken(ProviderSignIn::Account account);

    Dependencies m_deps;
};
