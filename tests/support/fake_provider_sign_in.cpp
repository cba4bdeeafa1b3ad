/*
 * Logs sign-in and sign-out calls, makes the preset account's user current on either sign-in path
 * until signOut clears it, and answers the preset token, links and errors.
 */
#include "fake_provider_sign_in.h"

#include <QMetaEnum>

QCoro::Task<ProviderSignIn::Account> FakeProviderSignIn::signIn(Provider provider)
{
    // The provider is logged by its enumerator name through QMetaEnum; a value with no key gives
    // an empty name, leaving just "signIn ".
    calls.append(QStringLiteral("signIn ") +
                 QString::fromLatin1(QMetaEnum::fromType<Provider>().valueToKey(int(provider))));
    // A copy of the preset account is returned, so later sign-ins answer the same account unless
    // the test changes it.
    m_current = account.userId;
    co_return Account(account);
}

QCoro::Task<bool> FakeProviderSignIn::isEmailSignInLink(QString link)
{
    co_return emailLinks.contains(link);
}

QCoro::Task<ProviderSignIn::Account> FakeProviderSignIn::signInWithEmailLink(QString email, QString link)
{
    calls.append(QStringLiteral("signInWithEmailLink %1 %2").arg(email, link));
    m_current = account.userId;
    co_return Account(account);
}

QCoro::Task<ProviderSignIn::IdToken> FakeProviderSignIn::idToken()
{
    // A copy: QCoro 0.8 moves from an lvalue that `co_return` names, which would empty the member.
    co_return IdToken(token);
}

QCoro::Task<QString> FakeProviderSignIn::signOut()
{
    calls.append(QStringLiteral("signOut"));
    m_current.reset();
    co_return signOutError;
}
