#include "services/desktop_provider_sign_in.h"

#include <QMetaEnum>

namespace {

QString unavailable(const QString &what)
{
    return QStringLiteral("operation-not-supported: %1 is not available on this desktop").arg(what);
}

} // namespace

QCoro::Task<ProviderSignIn::Account> DesktopProviderSignIn::signIn(Provider provider)
{
    const QString name = QString::fromLatin1(QMetaEnum::fromType<Provider>().valueToKey(int(provider)));
    co_return Account{std::nullopt, unavailable(name + QStringLiteral(" sign-in"))};
}

QCoro::Task<bool> DesktopProviderSignIn::isEmailSignInLink(QString link)
{
    Q_UNUSED(link);
    co_return false;
}

QCoro::Task<ProviderSignIn::Account> DesktopProviderSignIn::signInWithEmailLink(QString email, QString link)
{
    Q_UNUSED(email);
    Q_UNUSED(link);
    co_return Account{std::nullopt, unavailable(QStringLiteral("e-mail link sign-in"))};
}

QCoro::Task<ProviderSignIn::IdToken> DesktopProviderSignIn::idToken()
{
    co_return IdToken{std::nullopt, unavailable(QStringLiteral("an ID token"))};
}

QCoro::Task<QString> DesktopProviderSignIn::signOut()
{
    co_return QString();
}
