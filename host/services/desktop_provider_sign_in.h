#pragma once

#include "platform/provider_sign_in.h"

// Provider sign-in on this desktop: no provider offers its sign-in here yet, so every attempt
// fails with a plain error text, e-mail links are not recognised, and signing out succeeds.
class DesktopProviderSignIn : public ProviderSignIn
{
    Q_OBJECT
public:
    using ProviderSignIn::ProviderSignIn;

    QCoro::Task<Account> signIn(Provider provider) override;
    void cancelSignIn() override {}
    QCoro::Task<bool> isEmailSignInLink(QString link) override;
    QCoro::Task<Account> signInWithEmailLink(QString email, QString link) override;
    std::optional<QString> currentUserId() const override { return std::nullopt; }
    QCoro::Task<IdToken> idToken() override;
    QCoro::Task<QString> signOut() override;
};
