#include "api/api_client.h"
#include "app/app_context.h"
#include "app_radio.h"
#include "fake_audio_streams.h"
#include "providers/app_providers.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "services/radio/radio_audio_handler.h"
#include "test_server.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace {

// Long enough for every request of a page to the double to end on a loaded machine.
constexpr int settleLimit = 30000;
// Image.Loading
constexpr int imageLoading = 2;

// The items of the window that move or load by themselves right now: running animations, busy
// indicators and pictures still loading, by the type and name of the item that holds them.
QStringList moving(QQuickItem *root)
{
    QStringList found;
    const QList<QObject *> objects = root->findChildren<QObject *>();
    for (QObject *object : objects) {
        const QByteArray type = object->metaObject()->className();
        const bool animation = object->inherits("QQuickAbstractAnimation");
        const bool indicator = type.contains("BusyIndicator");
        // A picture still on its way draws once it is decoded, which takes long under the sanitizer.
        const bool loadingImage =
            object->inherits("QQuickImageBase") && object->property("status").toInt() == imageLoading;
        if (!loadingImage && (!(animation || indicator) || !object->property("running").toBool()))
            continue;
        auto *item = qobject_cast<QQuickItem *>(indicator || loadingImage ? object : object->parent());
        if ((indicator || loadingImage) && item && !item->isVisible())
            continue;
        QObject *named = item;
        while (named && named->objectName().isEmpty())
            named = named->parent();
        found.append(QStringLiteral("%1 in %2")
                         .arg(QString::fromLatin1(type), named ? named->objectName() : QStringLiteral("?")));
    }
    return found;
}

} // namespace

// A page at rest draws nothing: each page of the route table, shown with the demo data, draws no
// frame for 2 s once it has settled.
class TestStillPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settledPageDrawsNothing_data();
    void settledPageDrawsNothing();

private:
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
    MemoryPreferences m_radioPreferences;
    RadioAudioHandler m_radioHandler{
        std::unique_ptr<AudioStreamPlayer>(new FakeAudioStreamPlayer(QStringLiteral("ua")))};
};

void TestStillPages::initTestCase()
{
    QVERIFY2(m_server.start(0, {QStringLiteral("--demo")}), qPrintable(m_server.errorText()));
    m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
    m_api = std::make_unique<ApiClient>(*m_appServer);
    installRadio(*m_api, m_radioHandler, &m_radioPreferences, m_server.baseUrl());
    AppContext::providers().overrideWithValue(apiClientProvider, *m_api);
}

void TestStillPages::settledPageDrawsNothing_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("signedIn");

    // Every page of the route table; none asks for motion at rest. A running recording, a
    // loading spinner and a playing radio's visualisation move while they last, and none lasts
    // here: recording and playing need the member's action, loading ends when the double answers.
    const QList<std::pair<const char *, const char *>> signedIn{
        {"home", "/"},
        {"events", "/events"},
        {"venues", "/locations"},
        {"chats", "/chats"},
        {"friends", "/friends"},
        {"conversation", "/chat/chat-oi"},
        {"chat details", "/chat/chat-oi/detail"},
        {"event page", "/events/203"},
        {"band page", "/bands/stahlkappe"},
        {"venue page", "/locations/kulturbunker-ost"},
        {"wish box", "/wunschbox"},
        {"streamers", "/moderatoren"},
        {"settings", "/settings"},
        {"admin streamers", "/admin/streamers"},
        {"admin radio webhooks", "/admin/radio-webhooks"},
    };
    for (const auto &[name, location] : signedIn)
        QTest::newRow(name) << QString::fromLatin1(location) << true;
    // The desktop shows the QR sign-in in place of the other sign-in pages.
    const QList<std::pair<const char *, const char *>> signedOut{
        {"pseudonym", "/choose-pseudonym"},
        {"sign-in by QR code", "/qr-login"},
    };
    for (const auto &[name, location] : signedOut)
        QTest::newRow(name) << QString::fromLatin1(location) << false;
}

void TestStillPages::settledPageDrawsNothing()
{
    QFETCH(QString, location);
    QFETCH(bool, signedIn);

    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    fixture.container.overrideWithValue(radioProvider, *AppContext::providers().read(radioProvider).value());
    if (signedIn)
        fixture.signIn(QStringLiteral("test-token-alice"));
    fixture.router.start();
    QQuickView view;
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    fixture.router.go(location);
    QTRY_COMPARE(fixture.router.location(), location);

    // Settled: the chat socket is up (the shell draws its connection state, which a busy machine
    // can reach seconds after the page), nothing loads or moves any more, and the page's later
    // answers (a section loaded after the first frame) are drawn: a second passes without a frame.
    if (signedIn)
        QTRY_VERIFY_WITH_TIMEOUT(fixture.chat.isConnected(), settleLimit);
    QTRY_COMPARE_WITH_TIMEOUT(moving(view.contentItem()), QStringList(), settleLimit);
    QSignalSpy frames(&view, &QQuickWindow::frameSwapped);
    // Not QTRY: it evaluates its expression once more after it came true, so a frame in that
    // extra second would fail the wait although a quiet second has passed.
    QVERIFY(QTest::qWaitFor([&frames] { return !frames.wait(1000); }, settleLimit));
    frames.clear();
    QVERIFY2(!frames.wait(2000), qPrintable(moving(view.contentItem()).join(QStringLiteral(", "))));
}

QTEST_MAIN(TestStillPages)

#include "tst_still_pages.moc"
