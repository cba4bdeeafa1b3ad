#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Sign-in with an account of an outside provider (Google, GitHub, Apple) or with an e-mail
// sign-in link. The account's ID token is what the app server exchanges for its own session.
// Failures answer an error text; a cancelled attempt says "cancelled" in it.
class LUMTRA_PLATFORM_EXPORT ProviderSignIn : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "provider_sign_in";

    enum class Provider { Google, GitHub, Apple };
    Q_ENUM(Provider)

    // The signed-in account's id; none when the provider answered without an account. A
    // non-empty `error` means the attempt failed.
    struct Account
    {
        std::optional<QString> userId;
        QString error;
    };

    // The current account's ID token (may be none), or the error.
    struct IdToken
    {
        std::optional<QString> token;
        QString error;
    };

    using PlatformService::PlatformService;

    virtual QCoro::Task<Account> signIn(Provider provider) = 0;
    // False where this platform has no way to sign in with `provider`; its button is not shown.
    virtual bool offers(Provider provider) const
    {
        Q_UNUSED(provider);
        return true;
    }
    // Ends a sign-in that waits on the member elsewhere (in the browser) as cancelled; nothing
    // when none waits.
    virtual void cancelSignIn() = 0;
    // False also when the test itself fails.
    virtual QCoro::Task<bool> isEmailSignInLink(QString link) = 0;
    virtual QCoro::Task<Account> signInWithEmailLink(QString email, QString link) = 0;
    virtual std::optional<QString> currentUserId() const = 0;
    virtual QCoro::Task<IdToken> idToken() = 0;
    // Empty on success, else the error text.
    virtual QCoro::Task<QString> signOut() = 0;
};
