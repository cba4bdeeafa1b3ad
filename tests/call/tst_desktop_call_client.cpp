#include "chat_rest_fixture.h"
#include "manual_timer.h"
#include "navigation/snack_bar_host.h"
#include "screens/calls/voice_call_screen.h"
#include "services/calls/ongoing_voice_call_session.h"
#include "services/desktop_call_client.h"
#include "services/session/desktop_auth.h"
#include "web_engine_setup.h"

#include <QGuiApplication>
#include <QTest>

// The desktop's call client behind the call page: joining asks for the real token, then the call
// room, in its web page, says why it could not connect.
class TestDesktopCallClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void joinFetchesTokenThenSaysWhy();

private:
    ChatRestFixture m_rest;
};

void TestDesktopCallClient::initTestCase()
{
    QVERIFY2(m_rest.start(), qPrintable(m_rest.server.errorText()));
}

void TestDesktopCallClient::joinFetchesTokenThenSaysWhy()
{
    m_rest.reset();
    auto chat = m_rest.makeService();
    m_rest.storeSession(ChatRestFixture::aliceToken, ChatRestFixture::aliceId);
    DesktopAuth auth(&m_rest.preferences);
    SnackBarHost snackBars;
    DesktopCallClient calls;
    QPointer<VoiceCallScreenState> shown;
    OngoingVoiceCallSession session({
        .auth = auth,
        .server = *m_rest.appServer,
        .makePage =
            [&](CallPageRequest request, OngoingVoiceCallSession &owner) {
                return new VoiceCallScreenState({.chat = *chat,
                                                 // Nothing listens on port 9.
                                                 .callServerUrl = QStringLiteral("ws://127.0.0.1:9/rtc"),
                                                 .calls = &calls,
                                                 .session = owner,
                                                 .snackBars = snackBars,
                                                 .makeTimer = [] { return std::make_unique<ManualTimer>(); },
                                                 .closePage = [] {}},
                                                std::move(request));
            },
        .showPage = [&](CallPage *page) { shown = static_cast<VoiceCallScreenState *>(page); },
    });
    session.openCallPage({.chatId = QStringLiteral("chat-oi"), .title = QStringLiteral("Oi!")});
    std::unique_ptr<VoiceCallScreenState> page(shown.data());

    page->join();
    // The first call starts the web engine on a machine that may be busy.
    QTRY_VERIFY_WITH_TIMEOUT(!page->connecting(), 30000);
    QCOMPARE(snackBars.text(), QStringLiteral("Verbindungsfehler: Der Anrufserver ist nicht erreichbar."));
    QVERIFY(snackBars.error());
    QVERIFY(!page->inCall());
    QVERIFY(!session.room());
    int tokenRequests = 0;
    for (const QJsonValue &request : m_rest.apiRequests())
        tokenRequests += request[QStringLiteral("path")].toString() ==
                         QLatin1StringView("/api/chats/chat-oi/livekit-token");
    QCOMPARE(tokenRequests, 1);
}

// The call rooms run a web engine, which needs the program's own set-up before the application.
int main(int argc, char *argv[])
{
    prepareWebEngine();
    QGuiApplication application(argc, argv);
    TestDesktopCallClient test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_desktop_call_client.moc"
