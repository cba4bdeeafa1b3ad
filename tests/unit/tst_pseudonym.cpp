/*
 * Tests the pseudonym screen state: its length and blank checks on trimmed text, refusal without
 * any request, and the submit path that posts to the double with the stored token. A success
 * stores the name under "beer_display_name" and routes to the given next location or "/chats".
 * Every failure, even a 200 without a name, shows one retry message, stores nothing and leaves the
 * route alone. A last test drives the QML field by keyboard. Each test builds its own Setup, a
 * sign-in fixture pointed at the double plus an OAuthService over the fixture's server and
 * session.
 */
#include "navigation/route_page.h"
#include "qml_test_setup.h"
#include "screens/sign_in/pseudonym_screen.h"
#include "services/session/oauth_service.h"
#include "sign_in_fixture.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

// The pseudonym choice: its rules, the request at the double, and the field on screen.
class TestPseudonym : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    void init() { m_server.reset(); }

    void validation_data();
    void validation();
    void refusedBeforeAnyRequest();
    void acceptedNameStored_data();
    void acceptedNameStored();
    void failures_data();
    void failures();
    void viewFieldStopsAtThirty();

private:
    struct Setup
    {
        // oauth is built from fixture's server and session, so fixture must stay declared before
        // oauth; members are initialised in declaration order.
        explicit Setup(const QString &serverUrl)
            : fixture(serverUrl), oauth({.server = fixture.server, .session = fixture.session})
        {}
        // next is where a successful submit routes; without it the screen goes to "/chats".
        std::unique_ptr<PseudonymScreenState> page(std::optional<QString> next = std::nullopt)
        {
            return std::make_unique<PseudonymScreenState>(
                PseudonymScreenState::Dependencies{.router = fixture.router, .oauth = oauth},
                std::move(next));
        }
        void signIn()
        {
            // The token stored here comes back as "Bearer test-token-alice" in the request's
            // authorization header.
            fixture.preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
            fixture.auth.setLoggedIn(true);
        }

        SignInFixture fixture;
        OAuthService oauth;
    };

    TestServer m_server;
};

void TestPseudonym::validation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("complaint");

    // An empty complaint marks a valid name, because validation yields no message for it.
    QTest::newRow("empty") << ""
                           << "Bitte ein Pseudonym eingeben.";
    QTest::newRow("blanks") << "   "
                            << "Bitte ein Pseudonym eingeben.";
    // Trimmed to "a", one character, which is too short.
    QTest::newRow("one letter between blanks") << " a "
                                               << "Mindestens 2 Zeichen.";
    QTest::newRow("two") << "ab"
                         << "";
    QTest::newRow("thirty") << QString(30, QLatin1Char('x')) << "";
    QTest::newRow("thirty-one") << QString(31, QLatin1Char('x')) << "Maximal 30 Zeichen.";
    // Counted in UTF-16 units: each of these emoji takes two.
    QTest::newRow("fifteen emoji") << QString::fromUtf8("🍺").repeated(15) << "";
    QTest::newRow("sixteen emoji") << QString::fromUtf8("🍺").repeated(16) << "Maximal 30 Zeichen.";
}

void TestPseudonym::validation()
{
    QFETCH(QString, text);
    QFETCH(QString, complaint);
    // Trimmed first, as the screen does; value_or turns "no complaint" into the empty string that
    // valid rows expect.
    QCOMPARE(PseudonymScreenState::validate(text.trimmed()).value_or(QString()), complaint);
}

void TestPseudonym::refusedBeforeAnyRequest()
{
    Setup setup(m_server.baseUrl());
    setup.signIn();
    auto page = setup.page();
    page->setText(QStringLiteral(" a "));
    // The too-short name is refused locally: the error shows and busy never turns on.
    page->submit();
    QCOMPARE(page->errorText(), QStringLiteral("Mindestens 2 Zeichen."));
    QVERIFY(!page->busy());
    // Gives any stray request 50 ms to reach the double before checking there were none.
    QTest::qWait(50);
    QVERIFY(m_server.requests(QStringLiteral("/api/auth/set-pseudonym")).isEmpty());
}

void TestPseudonym::acceptedNameStored_data()
{
    QTest::addColumn<QVariant>("next");
    QTest::addColumn<QString>("location");

    // An invalid QVariant stands for no next location.
    QTest::newRow("no next") << QVariant() << "/chats";
    QTest::newRow("next") << QVariant(QStringLiteral("/events")) << "/events";
}

void TestPseudonym::acceptedNameStored()
{
    QFETCH(QVariant, next);
    QFETCH(QString, location);

    Setup setup(m_server.baseUrl());
    setup.signIn();
    auto page = setup.page(next.isValid() ? std::optional(next.toString()) : std::nullopt);
    // 4 blanks + 30 letters + 2 blanks is 36 characters, but trimmed it is exactly 30, so it
    // passes and the body carries only the 30 letters.
    page->setText(QString(4, QLatin1Char(' ')) + QString(30, QLatin1Char('N')) + QStringLiteral("  "));
    page->submit();
    // Busy while the request is in flight, before the router moves.
    QVERIFY(page->busy());
    QTRY_COMPARE(setup.fixture.router.location(), location);

    const QJsonArray requests = m_server.requests(QStringLiteral("/api/auth/set-pseudonym"));
    QCOMPARE(requests.size(), 1);
    const QJsonObject request = requests.first().toObject();
    QCOMPARE(request.value(QStringLiteral("body")).toObject(),
             QJsonObject({{QStringLiteral("pseudonym"), QString(30, QLatin1Char('N'))}}));
    QCOMPARE(request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")),
             QJsonValue(QStringLiteral("Bearer test-token-alice")));
    QCOMPARE(setup.fixture.preferences.getString(QStringLiteral("beer_display_name")),
             std::optional(QString(30, QLatin1Char('N'))));
}

void TestPseudonym::failures_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<int>("requests");

    // Without a token no request is sent, so 0 requests are expected.
    QTest::newRow("no token") << false << 200 << QJsonValue() << 0;
    QTest::newRow("server error") << true << 500 << QJsonValue(QJsonObject{}) << 1;
    // A 200 whose body has no name still counts as a failure.
    QTest::newRow("no name in the answer")
        << true << 200 << QJsonValue(QJsonObject{{QStringLiteral("success"), true}}) << 1;
}

void TestPseudonym::failures()
{
    QFETCH(bool, signedIn);
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    QFETCH(int, requests);

    Setup setup(m_server.baseUrl());
    if (signedIn)
        setup.signIn();
    if (!body.isUndefined())
        m_server.setNextAnswer({.method = QStringLiteral("POST"),
                                .path = QStringLiteral("/api/auth/set-pseudonym"),
                                .status = status,
                                .body = body});
    // Starting on the pseudonym route lets the test check that a failure leaves the router there.
    setup.fixture.router.go(QStringLiteral("/choose-pseudonym"));
    auto page = setup.page();
    page->setText(QStringLiteral("Nachtfalke"));
    page->submit();
    QTRY_VERIFY(!page->busy());
    QCOMPARE(page->errorText(),
             QStringLiteral("Pseudonym konnte nicht gesetzt werden. Bitte erneut versuchen."));
    QCOMPARE(m_server.requests(QStringLiteral("/api/auth/set-pseudonym")).size(), requests);
    QVERIFY(!setup.fixture.preferences.containsKey(QStringLiteral("beer_display_name")));
    QCOMPARE(setup.fixture.router.location(), QStringLiteral("/choose-pseudonym"));
}

void TestPseudonym::viewFieldStopsAtThirty()
{
    Setup setup(m_server.baseUrl());
    setup.signIn();
    auto page = setup.page();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/sign_in/PseudonymScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, {800, 600}));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QQuickItem *field = findItem(view, QStringLiteral("pseudonymField"));
    clickItem(view, field);
    QTRY_VERIFY(field->hasActiveFocus());
    // 31 presses, but both the field and the state end at 30 characters, so the field stops input
    // at the limit and mirrors its text into the state.
    for (int i = 0; i < 31; ++i)
        QTest::keyClick(&view, 'z');
    QCOMPARE(field->property("text").toString(), QString(30, QLatin1Char('z')));
    QCOMPARE(page->text(), QString(30, QLatin1Char('z')));

    // Enter submits.
    QTest::keyClick(&view, Qt::Key_Return);
    // A valid 30-character name with no next location routes to "/chats".
    QTRY_COMPARE(setup.fixture.router.location(), QStringLiteral("/chats"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

QTEST_MAIN(TestPseudonym)
#include "tst_pseudonym.moc"
