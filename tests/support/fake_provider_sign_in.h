#pragma once

#include "platform/provider_sign_in.h"

#include <QStringList>

// Provider sign-in that answers what the test set: an account and its ID token, or an error.
class FakeProviderSignIn : public ProviderSignIn
{
    Q_OBJECT
public:
    using ProviderSignIn::ProviderSignIn;

    QCoro::Task<Account> signIn(Provider provider) override;
    void cancelSignIn() override { ++cancels; }
    bool offers(Provider provider) const override { return provider != Provider::Apple || offersApple; }
    QCoro::Task<bool> isEmailSignInLink(QString link) override;
    QCoro::Task<Account> signInWithEmailLink(QString email, QString link) override;
    std::optional<QString> currentUserId() const override { return m_current; }
    QCoro::Task<IdToken> idToken() override;
    QCoro::Task<QString> signOut() override;

    // The answer of the next sign-ins.
    Account account{QStringLiteral("provider-uid-1"), {}};
    IdToken token{QStringLiteral("provider-id-token"), {}};
    QString signOutError;
    bool offersApple = true;
    // Links that count as e-mail sign-in links.
    QStringList emailLinks;
    // Every call, e.g. "signIn Google", "signInWithEmailLink a@b.example <link>", "signOut".
    QStringList calls;
    // How often a waiting sign-in was asked to end.
    int cancels = 0;

private:
    std::optional<QString> m_current;
};
