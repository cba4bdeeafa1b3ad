/*
 * Checks where a MessageBubbleState built by bubbleDependencies sends its actions. The gallery
 * becomes a route page, links go either to a recording URL opener or to the update dialog,
 * failures become red snack bars, and locations are pushed on the router. init builds a fresh
 * RootViewFixture, signs in at "/" and creates the bubble for one image message. cleanup destroys
 * the bubble before the fixture, because the bubble's dependencies are built from the fixture's
 * router and hosts.
 */
#include "app/bubble_services.h"
#include "navigation/dialog_host.h"
#include "navigation/route_page.h"
#include "platform/app_folders.h"
#include "platform/audio_player.h"
#include "platform/video_player.h"
#include "recording_url_opener.h"
#include "root_view_fixture.h"
#include "screens/events/event_detail_screen.h"
#include "services/events/card_action_service.h"
#include "widgets/bubble/message_previews.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace {

// An image message with one media address, so the gallery it opens holds exactly one item.
ChatMessage picture()
{
    ChatMessage m;
    m.id = QStringLiteral("m1");
    m.senderId = QStringLiteral("u2");
    m.senderName = QStringLiteral("Bert");
    m.type = QStringLiteral("image");
    m.mediaUrl = QStringLiteral("http://127.0.0.1:9/a.png");
    m.createdAt =
        UtcTime::fromMSecsSinceEpoch(QDateTime(QDate(2024, 3, 13), QTime(9, 5)).toMSecsSinceEpoch());
    return m;
}

} // namespace

// A bubble wired as the program wires it, on a router, hosts and an opener of the test's own:
// where its pages, dialogs, failures and links end up.
class TestBubbleServices : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<RootViewFixture>();
        m_fixture->signIn(QStringLiteral("token"));
        m_fixture->router.go(QStringLiteral("/"));
        m_opener = std::make_unique<RecordingUrlOpener>();
        m_bubble = std::make_unique<MessageBubbleState>(MessageBubbleState::Inputs{.message = picture()},
                                                        bubbleDependencies(services()));
    }

    void cleanup()
    {
        m_bubble.reset();
        m_fixture.reset();
    }

    void galleryIsAPageItsCloseRemoves_data()
    {
        QTest::addColumn<QString>("above");
        QTest::addColumn<int>("pagesAfterClose");
        QTest::newRow("gallery on top") << QString() << 0;
        // Closing the gallery must not close what lies above it.
        QTest::newRow("a page above it") << QStringLiteral("/settings") << 2;
    }

    void galleryIsAPageItsCloseRemoves()
    {
        QFETCH(QString, above);

        // openGallery pushes the gallery onto the router's top pages, with a MediaGalleryState as
        // the page's state.
        m_bubble->openGallery();
        RoutePageModel *top = m_fixture->router.topPages();
        QCOMPARE(top->count(), 1);
        RoutePage *page = top->pages().first();
        QCOMPARE(page->view(), QUrl(QStringLiteral("qrc:/Lumtra/widgets/MediaGalleryPage.qml")));
        auto *gallery = qobject_cast<MediaGalleryState *>(page->state());
        QVERIFY(gallery);
        QCOMPARE(gallery->items()->rowCount(), 1);
        // With /settings pushed above, the gallery's close must leave the count at two instead of
        // popping the top page.
        if (!above.isEmpty())
            m_fixture->router.push(above);
        gallery->close();
        QTEST(int(top->count()), "pagesAfterClose");
    }

    void linksAndLocations_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::addColumn<bool>("updateDialog");
        QTest::newRow("web page") << QStringLiteral("https://example.org/a")
                                  << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))} << false;
        QTest::newRow("installer on the chat server")
            << QStringLiteral("https://chat.example/lumtra.apk") << QList<QUrl>{} << true;
    }

    void linksAndLocations()
    {
        QFETCH(QString, target);

        // A plain web address goes to the opener. An address on the chat server host set in
        // services() shows the update dialog instead, and the opener records nothing.
        m_bubble->activateLink(target);
        QTEST(m_opener->opened, "opened");
        QTEST(m_fixture->dialogs.viewDialog() == QUrl(QStringLiteral("qrc:/Lumtra/widgets/UpdateDialog.qml")),
              "updateDialog");
    }

    void failuresShowInRedAndLocationsArePushed()
    {
        const MessageBubbleState::Dependencies dependencies = bubbleDependencies(services());
        dependencies.showError(QStringLiteral("Aktion fehlgeschlagen"));
        QCOMPARE(m_fixture->snackBars.text(), QStringLiteral("Aktion fehlgeschlagen"));
        QCOMPARE(m_fixture->snackBars.kind(), SnackBarHost::Kind::Error);
        // openLocation pushes the route, and the router builds the event screen for it.
        dependencies.openLocation(QStringLiteral("/events/e1"));
        QCOMPARE(m_fixture->router.location(), QStringLiteral("/events/e1"));
        // The event page loads from an address where nothing answers; its wait must end before
        // the fixture goes, or it outlives it.
        auto *eventPage = qobject_cast<EventDetailScreenState *>(m_fixture->router.currentPage()->state());
        QVERIFY(eventPage);
        QTRY_VERIFY(!eventPage->loading());
    }

private:
    // Audio, videos and folders are left null. The update path uses the test's own network manager
    // and the recording opener, and links are matched against the host chat.example.
    BubbleServices services()
    {
        return {.router = m_fixture->router,
                .presenters = {.dialogs = m_fixture->dialogs, .snackBars = m_fixture->snackBars},
                .cards = m_cards,
                .previews = m_previews,
                .update = {.network = m_network, .folders = nullptr, .opener = m_opener.get()},
                .audio = nullptr,
                .videos = nullptr,
                .chatServerHost = QStringLiteral("chat.example"),
                .dates = ChatDates()};
    }

    // Rebuilt in init and dropped in cleanup, so each test starts with a fresh router signed in at
    // "/".
    std::unique_ptr<RootViewFixture> m_fixture;
    std::unique_ptr<RecordingUrlOpener> m_opener;
    std::unique_ptr<MessageBubbleState> m_bubble;
    QNetworkAccessManager m_network;
    // Built from m_network, and used to build m_cards; members are initialised in declaration
    // order, so these three must stay in this order.
    AppServer m_server{m_network, nullptr, QStringLiteral("http://127.0.0.1:9")};
    CardActionService m_cards{m_server};
    MessagePreviews m_previews;
};

QTEST_MAIN(TestBubbleServices)
#include "tst_bubble_services.moc"
