#include "screens/oauth_login_screen.h"
#include "services/app_links_service.h"
#include "services/desktop_provider_sign_in.h"

#include <QCoroTask>
#include <QTest>

// The desktop's provider sign-in and link source: what the pages get from them here.
class TestDesktopSignIn : public QObject
{
    Q_OBJECT

private slots:
    void providersFailWithThePlainText_data();
    void providersFailWithThePlainText();
    void linksAndSignOut();
};

void TestDesktopSignIn::providersFailWithThePlainText_data()
{
    QTest::addColumn<ProviderSignIn::Provider>("provider");
    QTest::newRow("Google") << ProviderSignIn::Provider::Google;
    QTest::newRow("GitHub") << ProviderSignIn::Provider::GitHub;
    QTest::newRow("Apple") << ProviderSignIn::Provider::Apple;
}

void TestDesktopSignIn::providersFailWithThePlainText()
{
    QFETCH(ProviderSignIn::Provider, provider);
    DesktopProviderSignIn signIn;
    const ProviderSignIn::Account account = QCoro::waitFor(signIn.signIn(provider));
    QVERIFY(!account.userId);
    QVERIFY(!account.error.isEmpty());
    QCOMPARE(OAuthLoginScreenState::errorTextFor(account.error),
             QStringLiteral("Anmeldung fehlgeschlagen. Bitte erneut versuchen."));
}

void TestDesktopSignIn::linksAndSignOut()
{
    DesktopProviderSignIn signIn;
    QVERIFY(!QCoro::waitFor(signIn.isEmailSignInLink(QStringLiteral("https://x.example/?mode=signIn"))));
    QVERIFY(!signIn.currentUserId());
    QCOMPARE(QCoro::waitFor(signIn.signOut()), QString());
    AppLinksService links;
    QVERIFY(!links.initialLink());
}

QTEST_MAIN(TestDesktopSignIn)
#include "tst_desktop_sign_in.moc"
