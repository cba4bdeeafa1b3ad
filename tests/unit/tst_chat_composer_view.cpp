/*
 * Qt Quick tests that load ChatScreen.qml for a conversation served by a REST fixture and a socket
 * double, then drive the composer, its edit and reply previews, mention chips, the selection bar,
 * quick reactions, the reaction users list and the attachment and recording buttons with real
 * clicks and key presses. The server and socket double start once per run, while init builds fresh
 * services, fakes, upload service and view for every test. Each test calls open(), which wires the
 * page's dependencies and waits for the load to finish. Checks read both the page's state objects
 * and the QML items found by object name, as well as the socket events and HTTP requests the
 * server recorded. cleanup fails the test on any QML warning and then tears everything down in a
 * fixed order.
 */
#include "app/route_table.h"
#include "app_radio.h"
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "fake_audio_recorder.h"
#include "fake_media_picker.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "qml_test_setup.h"
#include "record_ids.h"
#include "screens/chat/chat_screen.h"
#include "services/media/media_upload_service.h"
#include "services/session/desktop_auth.h"
#include "services/store/database/database_worker.h"
#include "socket_double.h"
#include "test_routes.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The composer, its previews and chips, the selection bar, the quick reactions and who reacted,
// on a conversation page against the test double.
class TestChatComposerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Installed once for the whole run, before the server starts.
        m_radio.install();
        // If the server cannot start, the whole test case stops and reports the server's own error
        // text.
        QVERIFY2(m_rest.start(), qPrintable(m_rest.server.errorText()));
        // Built on the same server as the REST fixture and kept across tests, so socket events are
        // read from it in every test.
        m_sockets = std::make_unique<SocketDouble>(m_rest.server);
    }

    void init()
    {
        // Every test starts from the server's reset state, before new services are built on it.
        m_rest.reset();
        m_services = std::make_unique<ChatScreenFixture>(m_rest);
        // Set before init() so the fixture starts from the current time.
        m_services->now = UtcTime::now();
        QVERIFY(m_services->init());
        QVERIFY(m_services->connect());
        m_picker = std::make_unique<FakeMediaPicker>();
        m_recorder = std::make_unique<FakeAudioRecorder>();
        // Uploads go to the fixture's app server, take picks from the fake picker and work inside
        // the fixture's folder.
        m_uploads = std::make_unique<MediaUploadService>(MediaUploadService::Dependencies{
            .server = *m_rest.appServer,
            .picker = m_picker.get(),
            .workFolder = m_services->folder.filePath(QStringLiteral("work"))});
        // The camera callback in open() counts up, so the count restarts for each test.
        m_cameraOpenings = 0;
        m_view = std::make_unique<QQuickView>();
        // Collects the engine's QML warnings, and cleanup fails the test if there are any.
        m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
    }

    void cleanup()
    {
        // Checked before teardown, so only warnings raised while the test ran count.
        QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
        // The view goes before its state; the page's last writes finish before the stores go.
        m_view.reset();
        // Objects the view queued with deleteLater are destroyed now, while the page state they
        // may still point to is alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_page.reset();
        // Events posted while the page was destroyed, such as its last writes, run before the
        // services and stores go.
        QCoreApplication::sendPostedEvents();
        m_warnings.reset();
        m_uploads.reset();
        m_recorder.reset();
        m_picker.reset();
        m_services.reset();
        // Waits until the database worker is idle, so the next test does not start with writes
        // still pending.
        DatabaseWorker::instance().waitForIdle();
    }

    void typingAndEnterSendFromTheField()
    {
        open(QStringLiteral("chat-kalle"), QStringLiteral("direct"));
        QQuickItem *field = item("composerField");
        QVERIFY(!field->hasActiveFocus());
        QVERIFY(!item("sendButton")->isVisible());
        type(field, QStringLiteral("hallo"));
        QCOMPARE(m_page->composer()->text(), QStringLiteral("hallo"));
        QVERIFY(item("sendButton")->isVisible());
        // Shift+Return adds a line break to the field instead of sending.
        QTest::keyClick(m_view.get(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(field->property("text").toString(), QStringLiteral("hallo\n"));
        QTest::keyClick(m_view.get(), 'x');
        // A plain Return sends the whole text, line break included.
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        // The send goes out asynchronously, so the count is polled.
        QTRY_COMPARE(m_sockets->events(QStringLiteral("message:send")).size(), 1);
        QCOMPARE(m_sockets->events(QStringLiteral("message:send")).first()[u"args"][0][u"body"].toString(),
                 QStringLiteral("hallo\nx"));
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!item("sendButton")->isVisible());
        // Typing several characters sends only one typing:start.
        QCOMPARE(m_sockets->events(QStringLiteral("typing:start")).size(), 1);
    }

    void theFieldGrowsTo140ThenScrolls()
    {
        open(QStringLiteral("chat-kalle"), QStringLiteral("direct"));
        QQuickItem *field = item("composerField");
        // Measured with the empty field, to compare against once the edit closes.
        const qreal oneLine = scrollHeight(field);
        QVERIFY(oneLine < 140);
        ChatMessage own = message(QStringLiteral("m-k2"));
        // Ten lines are more than the 140-pixel cap can show.
        own.body = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
        // startEdit puts the message body into the field with the cursor at its end.
        m_page->composer()->startEdit(own);
        QCOMPARE(field->property("text").toString(), own.body);
        QCOMPARE(field->property("cursorPosition").toInt(), own.body.size());
        // The scroll view's height settles after layout, so it is polled until it stops at the
        // cap.
        QTRY_COMPARE(scrollHeight(field), 140.0);
        QVERIFY(item("editPreview")->isVisible());
        clickItem(*m_view, item("editClose"));
        QVERIFY(!m_page->composer()->editing());
        // Closing the edit empties the field, so the height shrinks back to one line.
        QTRY_COMPARE(scrollHeight(field), oneLine);
    }

    void theReplyPreviewNamesTheSender()
    {
        open(QStringLiteral("chat-kalle"), QStringLiteral("direct"));
        QVERIFY(!item("replyPreview")->isVisible());
        m_page->composer()->setReply(message(QStringLiteral("m-k1")));
        QVERIFY(item("replyPreview")->isVisible());
        // A frame is drawn first, so the preview text is read from a laid-out item.
        laidOut();
        QCOMPARE(item("replyPreviewText")->property("text").toString(), QStringLiteral("Na, alles fit?"));
        clickItem(*m_view, item("replyClose"));
        QVERIFY(!m_page->composer()->replying());
        QVERIFY(!item("replyPreview")->isVisible());
    }

    void aMentionChipInsertsItsMarkup()
    {
        open(QStringLiteral("chat-global"), QStringLiteral("group"));
        // The members must have loaded first, or "@b" matches no chip.
        QTRY_VERIFY(!m_page->timeline()->members().isEmpty());
        type(item("composerField"), QStringLiteral("@b"));
        QTRY_VERIFY(item("mentionChips")->isVisible());
        clickItem(*m_view, item("mentionChip"));
        // The chip replaces the typed "@b" with the markup @[name|id] plus a trailing space.
        QCOMPARE(item("composerField")->property("text").toString(),
                 QStringLiteral("@[Bernd|%1] ").arg(ChatRestFixture::berndId));
        QVERIFY(!item("mentionChips")->isVisible());
    }

    void aSelectionShowsItsBarAndQuickReactions()
    {
        open(QStringLiteral("chat-global"), QStringLiteral("group"));
        QVERIFY(item("selectionBar") && !item("selectionBar")->isVisible());
        // The point passed with the selection decides where the quick reaction bar is placed.
        m_page->actions()->select(message(QStringLiteral("m-g2")), QPointF(300, 400));
        QVERIFY(item("selectionBar")->isVisible());
        QCOMPARE(item("selectionText")->property("text").toString(), QStringLiteral("Wer kommt Freitag?"));
        QQuickItem *quickBar = item("quickReactionBar");
        QVERIFY(quickBar && quickBar->isVisible());
        laidOut();
        // After a frame, the bar's top-left corner in scene coordinates equals the position the
        // actions state computed.
        QCOMPARE(quickBar->mapToScene(QPointF()), m_page->actions()->quickBarPosition());
        keepShot(*m_view, QStringLiteral("chat-selected-message"));
        // A quick reaction ends the selection and sends its toggle over the socket.
        clickItem(*m_view, item("quickReaction"));
        QVERIFY(!m_page->actions()->hasSelection());
        QVERIFY(!quickBar->isVisible());
        QTRY_COMPARE(m_sockets->events(QStringLiteral("reaction:toggle")).size(), 1);

        // The bar's first action after the pill answers the message.
        m_page->actions()->select(message(QStringLiteral("m-g2")), QPointF(300, 400));
        laidOut();
        // The first selection action answers the message and clears the selection.
        clickItem(*m_view, item("selectionAction"));
        QVERIFY(!m_page->actions()->hasSelection());
        QVERIFY(m_page->composer()->replying());
        QTRY_VERIFY(item("replyPreview")->isVisible());
    }

    void whoReactedShowsUsersPerEmoji_data()
    {
        // Each row runs the same test, once with the server's answer and once with a failing one.
        QTest::addColumn<bool>("failing");
        QTest::newRow("answer") << false;
        QTest::newRow("failure") << true;
    }

    void whoReactedShowsUsersPerEmoji()
    {
        QFETCH(bool, failing);
        open(QStringLiteral("chat-global"), QStringLiteral("group"));
        // For the failing row the next reactions request gets a 500 with an empty body.
        if (failing)
            m_rest.server.setNextAnswer(
                {.path = QStringLiteral("/api/chats/chat-global/messages/m-g2/reactions"),
                 .status = 500,
                 .body = QJsonObject()});
        m_page->actions()->showReactionUsers(message(QStringLiteral("m-g2")));
        // The dialog's items exist only after it opens, so item() may return null until then.
        QTRY_VERIFY(item("reactionUsersTitle") && item("reactionUsersTitle")->isVisible());
        QCOMPARE(item("reactionUsersTitle")->property("text").toString(),
                 failing ? QStringLiteral("Reaktionen (0)") : QStringLiteral("Reaktionen (3)"));
        // On failure the list shows zero reactions and its empty-state item.
        QCOMPARE(item("noReactions")->isVisible(), failing);
        // Checks that at least one user name row exists, not its text.
        QCOMPARE(bool(item("reactionUserName")), !failing);
    }

    void theRowsButtonsReachTheAttachments()
    {
        // The camera callback in open() returns this path, so the file must exist before the
        // camera button is clicked.
        QVERIFY(
            QImage(QSize(8, 8), QImage::Format_RGB32).save(m_photo.filePath(QStringLiteral("camera.png"))));
        open(QStringLiteral("chat-kalle"), QStringLiteral("direct"));
        ChatAttachmentsState *attachments = m_page->attachments();
        // An empty field: camera inside it, attach, and the microphone instead of send.
        QVERIFY(item("cameraButton")->isVisible());
        QVERIFY(item("attachButton")->isVisible());
        QVERIFY(item("microphoneButton")->isVisible());
        QVERIFY(!item("sendButton")->isVisible());
        QVERIFY(!item("uploadBusy")->isVisible());

        clickItem(*m_view, item("attachButton"));
        QTRY_VERIFY(attachments->sheetOpen());
        // Closed here so the sheet does not cover the next buttons.
        attachments->closeAttachmentSheet();

        // A camera photo waits in the tray: the send button shows for it.
        clickItem(*m_view, item("cameraButton"));
        // The camera photo becomes one pending attachment, and the callback has run exactly once.
        QTRY_COMPARE(attachments->pendingAttachments().size(), 1);
        QCOMPARE(m_cameraOpenings, 1);
        QTRY_VERIFY(item("sendButton")->isVisible());
        QVERIFY(!item("microphoneButton")->isVisible());
        // Once the tray is empty again, the microphone takes the send button's place.
        attachments->clearAttachments();
        QTRY_VERIFY(item("microphoneButton")->isVisible());

        // Text hides the camera and brings the send button.
        type(item("composerField"), QStringLiteral("a"));
        QVERIFY(!item("cameraButton")->isVisible());
        QVERIFY(item("sendButton")->isVisible());
        // Clears the text through the composer state rather than with key presses.
        m_page->composer()->userEdited(QString(), 0, 0, 0);
        QTRY_VERIFY(item("cameraButton")->isVisible());

        // The microphone records: the recorder row takes the composer row's place.
        clickItem(*m_view, item("microphoneButton"));
        QTRY_VERIFY(attachments->recording());
        // While recording, the composer row is hidden and the recorder row is shown in its place.
        QVERIFY(!item("composerRow")->isVisible());
        QVERIFY(item("recorderRow")->isVisible());
        attachments->cancelRecording();
        QTRY_VERIFY(item("composerRow")->isVisible());
    }

    void anUploadTurnsTheButtonsOffAndSpins()
    {
        open(QStringLiteral("chat-kalle"), QStringLiteral("direct"));
        ChatAttachmentsState *attachments = m_page->attachments();
        const QString photo = m_photo.filePath(QStringLiteral("tray.png"));
        QVERIFY(QImage(QSize(8, 8), QImage::Format_RGB32).save(photo));
        // The picker's next answer is one pick holding the saved photo.
        m_picker->answers = {{photo}};
        attachments->showAttachmentPicker();
        attachments->chooseAttachment(ChatAttachmentsState::images);
        QTRY_COMPARE(attachments->pendingAttachments().size(), 1);
        // The held answer keeps the upload request open, so the busy state can be checked. When it
        // is released, the upload fails with 500.
        m_rest.server.setNextAnswer({.method = QStringLiteral("POST"),
                                     .path = QStringLiteral("/api/media/upload"),
                                     .status = 500,
                                     .body = QJsonObject(),
                                     .held = true});
        clickItem(*m_view, item("sendButton"));
        QTRY_VERIFY(attachments->busy());
        QVERIFY(item("uploadBusy")->isVisible());
        QVERIFY(!item("sendButton")->isVisible());
        QVERIFY(!item("microphoneButton")->isVisible());
        QVERIFY(!item("attachButton")->isEnabled());
        QVERIFY(!item("cameraButton")->isEnabled());
        // Clicking the disabled attach button must not open the sheet.
        clickItem(*m_view, item("attachButton"));
        QVERIFY(!attachments->sheetOpen());
        QTRY_COMPARE(m_rest.server.requests(QStringLiteral("/api/media/upload")).size(), 1);
        // Exactly one request was waiting on the held answer.
        QCOMPARE(m_rest.server.releaseHeld(), 1);
        // After the failed upload the busy state ends and the buttons come back.
        QTRY_VERIFY_WITH_TIMEOUT(!attachments->busy(), 10000);
        QVERIFY(item("microphoneButton")->isVisible());
        QVERIFY(item("attachButton")->isEnabled());
    }

    void escapeEndsTheEditThenTheSelectionThenLeaves()
    {
        // The router starts at "/" and then pushes the chat, so leaving the page has a location to
        // return to.
        Navigation navigation(m_rest.preferences);
        navigation.router.push(QStringLiteral("/chat/chat-global"));
        open(QStringLiteral("chat-global"), QStringLiteral("group"), &navigation.router);
        ChatMessageActionsState *actions = m_page->actions();
        actions->select(message(QStringLiteral("m-g3")), QPointF(300, 400));
        // The edit runs on m-g3, and a second selection is made on m-g2 while the edit is still
        // open.
        actions->runAction(int(MessageSelectionActions::Action::Edit));
        QVERIFY(m_page->composer()->editing());
        actions->select(message(QStringLiteral("m-g2")), QPointF(300, 400));
        QTRY_VERIFY(item("quickReactionBar")->isVisible());

        // The first Escape ends only the edit and empties the field; the selection stays.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(!m_page->composer()->editing());
        QCOMPARE(item("composerField")->property("text").toString(), QString());
        QVERIFY(item("selectionBar")->isVisible());
        QVERIFY(item("quickReactionBar")->isVisible());

        // The second Escape ends the selection, and the page stays where it is.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(!actions->hasSelection());
        QVERIFY(!item("selectionBar")->isVisible());
        QVERIFY(!item("quickReactionBar")->isVisible());
        QCOMPARE(navigation.router.location(), QStringLiteral("/chat/chat-global"));

        // From the field too, which keeps no Escape for itself.
        clickItem(*m_view, item("composerField"));
        QTRY_VERIFY(item("composerField")->hasActiveFocus());
        // With nothing left to close, Escape from the focused field leaves the page for "/".
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QCOMPARE(navigation.router.location(), QStringLiteral("/"));
    }

private:
    void open(const QString &chatId, const QString &chatType, Router *router = nullptr)
    {
        ChatScreenFixture::Dependencies deps = m_services->dependencies();
        // Null by default, so the page gets a router only when a test passes one.
        deps.page.router = router;
        deps.page.attachments = {.uploads = m_uploads.get(),
                                 .recorder = m_recorder.get(),
                                 .capturePhoto = [this]() -> QCoro::Task<std::optional<QString>> {
                                     ++m_cameraOpenings;
                                     co_return m_photo.filePath(QStringLiteral("camera.png"));
                                 }};
        m_page = ChatScreenFixture::open(
            ChatScreenState::Inputs{.chatId = chatId, .title = QStringLiteral("Chat"), .chatType = chatType},
            std::move(deps));
        setUpQml(*m_view->engine());
        // The page state is handed to ChatScreen.qml as its "state" property, in a 600 by 720
        // view.
        QVERIFY(showView(*m_view, QStringLiteral("screens/chat/ChatScreen.qml"),
                         {{QStringLiteral("state"), QVariant::fromValue(m_page.get())}}, QSize(600, 720)));
        // The load ends with the chat's detail.
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->timeline()->loading() && m_page->timeline()->listRevealed() &&
                                     m_page->headerTitle() != "CHAT",
                                 20000);
    }

    ChatMessage message(const QString &id)
    {
        // QTRY_VERIFY returns from the function it sits in on failure, and this function returns a
        // value. The void lambda gives the macro a function it can return from.
        [&] { QTRY_VERIFY(idsOf(m_page->timeline()->messages()).contains(id)); }();
        const qsizetype row = idsOf(m_page->timeline()->messages()).indexOf(id);
        // If the message never appeared, the failure is already recorded and a default ChatMessage
        // is returned.
        return row >= 0 ? m_page->timeline()->messages().at(row) : ChatMessage();
    }

    // The window drew a frame, so items that just appeared stand where they will be clicked.
    void laidOut()
    {
        // The spy is attached before update(), so the frame swap cannot be missed; wait() fails if
        // no frame comes within its default timeout.
        QSignalSpy swapped(m_view.get(), &QQuickWindow::frameSwapped);
        m_view->update();
        QVERIFY(swapped.wait());
    }

    QQuickItem *item(const char *objectName) { return findItem(*m_view, QString::fromLatin1(objectName)); }

    // The field's scroll view.
    static qreal scrollHeight(QQuickItem *field)
    {
        // Walks up from the field to the first ancestor whose class name contains "ScrollView"; -1
        // means none was found, and that fails every comparison.
        for (QQuickItem *above = field->parentItem(); above; above = above->parentItem()) {
            if (QByteArray(above->metaObject()->className()).contains("ScrollView"))
                return above->height();
        }
        return -1;
    }

    void type(QQuickItem *field, const QString &text)
    {
        QVERIFY(field);
        clickItem(*m_view, field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Each character is sent as its Latin-1 key, so only plain ASCII text types as given.
        for (const QChar character : text)
            QTest::keyClick(m_view.get(), character.toLatin1());
    }

    // A conversation page's location over home.
    struct Navigation
    {
        explicit Navigation(MemoryPreferences &preferences)
            : auth(&preferences),
              router(RouteTable({stillRoute(QStringLiteral("/"), RouteKind::TopLevel),
                                 stillRoute(QStringLiteral("/chat/:chatId"), RouteKind::TopLevel)}),
                     auth, PagePresenters{.dialogs = dialogs, .snackBars = snackBars})
        {
            // The router starts at "/", so a test's push of the chat lies over home.
            router.start();
            router.go(QStringLiteral("/"));
        }

        // Declared before router, so auth, dialogs and snack bars are built before the router that
        // refers to them and destroyed after it.
        DesktopAuth auth;
        DialogHost dialogs;
        SnackBarHost snackBars;
        Router router;
    };

    AppRadio m_radio;
    // One temporary folder for the whole run holds the photos that tests save.
    QTemporaryDir m_photo;
    std::unique_ptr<FakeMediaPicker> m_picker;
    std::unique_ptr<FakeAudioRecorder> m_recorder;
    std::unique_ptr<MediaUploadService> m_uploads;
    int m_cameraOpenings = 0;
    ChatRestFixture m_rest;
    std::unique_ptr<SocketDouble> m_sockets;
    std::unique_ptr<ChatScreenFixture> m_services;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QmlWarnings> m_warnings;
    std::unique_ptr<ChatScreenState> m_page;
};

QTEST_MAIN(TestChatComposerView)
#include "tst_chat_composer_view.moc"
