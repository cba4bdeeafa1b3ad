#include "app_radio.h"
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "fake_audio_player.h"
#include "markup_probe.h"
#include "qml_test_setup.h"
#include "recording_url_opener.h"
#include "reveal_count.h"
#include "screens/chat/chat_screen.h"
#include "services/store/database/database_worker.h"
#include "socket_double.h"
#include "theme/app_theme.h"
#include "utils/chat_dates.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

const QString kalleChat = QStringLiteral("chat-kalle");

// 2031-01-01T00:00:00Z plus `seconds`.
UtcTime timeAt(qint64 seconds)
{
    return UtcTime::fromMicrosecondsSinceEpoch(1'924'992'000'000'000 + seconds * 1'000'000);
}

ChatMessage cached(const QString &id, qint64 seconds, const QString &type = MessageType::text,
                   const QString &senderId = ChatRestFixture::kalleId)
{
    ChatMessage message;
    message.id = id;
    message.chatId = kalleChat;
    message.senderId = senderId;
    message.senderName = QStringLiteral("Kalle");
    message.type = type;
    message.body = QStringLiteral("Text %1").arg(id);
    message.createdAt = timeAt(seconds);
    message.createdAtFromServer = true;
    return message;
}

ChatMessage pendingRide()
{
    ChatMessage card = cached(QStringLiteral("card"), 50, MessageType::rideRequestCard);
    card.body = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("requestId"), QStringLiteral("q1")},
                                  {QStringLiteral("status"), QStringLiteral("pending")},
                                  {QStringLiteral("targetUserId"), ChatRestFixture::aliceId},
                                  {QStringLiteral("eventSlug"), QStringLiteral("punk-night")}})
            .toJson(QJsonDocument::Compact));
    return card;
}

QJsonObject messageJson(const ChatMessage &message)
{
    return {{QStringLiteral("id"), message.id},
            {QStringLiteral("chatId"), message.chatId},
            {QStringLiteral("senderId"), message.senderId},
            {QStringLiteral("senderName"), message.senderName},
            {QStringLiteral("body"), message.body},
            {QStringLiteral("type"), message.type},
            {QStringLiteral("createdAt"), message.createdAt.toIsoString()}};
}

// Key by key, as typed into the window.
void typeInto(QQuickView &view, const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(&view, character.toLatin1());
}

QQuickItem *visibleItem(QQuickView &view, const QString &objectName)
{
    for (QQuickItem *item : findItems(view.contentItem(), objectName)) {
        if (item->isVisible())
            return item;
    }
    return nullptr;
}

} // namespace

// The conversation page on a state against the test double: the list from the newest row at the
// bottom, the layers over it and what the view tells the state.
class TestChatScreenView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_radio.install();
        QVERIFY2(m_rest.start(), qPrintable(m_rest.server.errorText()));
        m_sockets = std::make_unique<SocketDouble>(m_rest.server);
    }

    void init()
    {
        m_rest.reset();
        m_services = std::make_unique<ChatScreenFixture>(m_rest);
        QVERIFY(m_services->init());
        QVERIFY(m_services->connect());
    }

    void cleanup()
    {
        m_services.reset();
        DatabaseWorker::instance().waitForIdle();
    }

    void theNewestRowSitsAtTheBottom()
    {
        cache({cached(QStringLiteral("joined"), 10, MessageType::system), cached(QStringLiteral("older"), 20),
               cached(QStringLiteral("mine"), 30, MessageType::text, ChatRestFixture::aliceId)});
        auto page = open();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, *page));
        waitLoaded(*page, 2);
        QQuickItem *list = findItem(view, QStringLiteral("messageList"));
        QCOMPARE(list->opacity(), 1.0);
        QTRY_VERIFY(findItem(view, QStringLiteral("row_2")));
        const auto sceneY = [&view](int row) {
            QQuickItem *item = findItem(view, QStringLiteral("row_%1").arg(row));
            return item->mapToScene(QPointF(0, 0)).y();
        };
        QVERIFY(sceneY(0) > sceneY(1));
        QVERIFY(sceneY(1) > sceneY(2));
        QCOMPARE(visibleItem(view, QStringLiteral("systemChip"))->childItems().first()->property("text"),
                 QVariant(QStringLiteral("Text joined")));
        const auto bubblesIn = [&view](int row) {
            const QList<QQuickItem *> bubbles =
                findItems(findItem(view, QStringLiteral("row_%1").arg(row)), QStringLiteral("bubble"));
            return std::count_if(bubbles.cbegin(), bubbles.cend(),
                                 [](QQuickItem *item) { return item->isVisible(); });
        };
        QCOMPARE(bubblesIn(0), 1);
        QCOMPARE(bubblesIn(1), 1);
        QCOMPARE(bubblesIn(2), 0);
        // The newest row ends above the bottom panel.
        QQuickItem *panel = findItem(view, QStringLiteral("bottomPanel"));
        QQuickItem *newest = findItem(view, QStringLiteral("row_0"));
        QVERIFY(newest->mapToScene(QPointF(0, newest->height())).y() <= panel->mapToScene(QPointF(0, 0)).y());
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view, std::move(page));
    }

    void nothingHidesTheNewestRowOrLeavesTheColumn_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x600") << QSize(900, 600);
    }
    void nothingHidesTheNewestRowOrLeavesTheColumn()
    {
        QFETCH(QSize, window);
        QList<ChatMessage> messages;
        for (int n = 0; n < 40; ++n)
            messages.append(cached(QStringLiteral("m%1").arg(n), n));
        cache(messages);
        auto page = open();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        setUpQml(*view.engine());
        // The conversation between the shell's side panels, as the desktop shows it.
        constexpr int leftPanel = 240;
        constexpr int rightPanel = 280;
        QVERIFY(showQml(view, QByteArrayLiteral(R"(
import QtQuick
import Lumtra

Item {
    id: shell

    required property ChatScreenState state

    ChatScreen {
        x: 240
        width: shell.width - 240 - 280
        height: shell.height
        state: shell.state
    }
}
)"),
                        {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, window));
        waitLoaded(*page, 2);
        const qreal columnLeft = leftPanel;
        const qreal columnRight = window.width() - rightPanel;
        QQuickItem *panel = findItem(view, QStringLiteral("bottomPanel"));
        QQuickItem *list = findItem(view, QStringLiteral("messageList"));
        const auto newestInFull = [&] {
            QQuickItem *newest = visibleItem(view, QStringLiteral("row_0"));
            return newest && newest->height() > 0 &&
                   newest->mapToScene({0, newest->height()}).y() <= panel->mapToScene({0, 0}).y() + 0.5 &&
                   newest->mapToScene({0, 0}).y() >= list->property("topMargin").toReal();
        };
        QTRY_VERIFY(newestInFull());

        // The composer grows with a reply, then with an edit of many lines.
        const qreal composerTop = panel->mapToScene({0, 0}).y();
        page->composer()->setReply(page->timeline()->messages().at(3));
        QTRY_VERIFY(panel->mapToScene({0, 0}).y() < composerTop);
        QTRY_VERIFY(newestInFull());
        ChatMessage own = page->timeline()->messages().at(2);
        own.body = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8");
        page->composer()->startEdit(own);
        QTRY_VERIFY(panel->mapToScene({0, 0}).y() < composerTop - 100);
        QTRY_VERIFY(newestInFull());
        page->composer()->cancelEdit();
        page->composer()->clearReply();
        QTRY_COMPARE(panel->mapToScene({0, 0}).y(), composerTop);

        // A long message sent: the newest row, shown whole.
        const QString text =
            QStringLiteral("Wer kommt Freitag mit zum Konzert im Keller? ").repeated(8).trimmed();
        page->composer()->userEdited(text, int(text.size()), int(text.size()), int(text.size()));
        page->composer()->sendMessage();
        QTRY_COMPARE(page->timeline()->messages().first().body, text);
        QTRY_VERIFY(newestInFull());
        QTRY_VERIFY(visibleItem(view, QStringLiteral("row_0"))->height() > 100);
        keepShot(view, QStringLiteral("chat-long-message-%1").arg(window.width()));

        // A selection near either edge of the column: the quick bar and the selection bar stay
        // inside it; the list makes room for the taller bar; the row is tinted.
        for (const qreal pressX : {columnRight - 4, columnLeft + 4}) {
            page->actions()->select(page->timeline()->messages().at(1),
                                    QPointF(pressX, window.height() / 2.0));
            QQuickItem *bar = findItem(view, QStringLiteral("quickReactionBar"));
            QTRY_VERIFY(bar->isVisible());
            const QRectF barRect(bar->mapToScene({0, 0}), bar->size());
            QVERIFY2(barRect.left() >= columnLeft && barRect.right() <= columnRight,
                     qPrintable(QStringLiteral("%1..%2").arg(barRect.left()).arg(barRect.right())));
            QQuickItem *selectionBar = findItem(view, QStringLiteral("selectionBar"));
            const QRectF selectionRect(selectionBar->mapToScene({0, 0}), selectionBar->size());
            QVERIFY(selectionRect.left() >= columnLeft && selectionRect.right() <= columnRight);
            QCOMPARE(list->property("topMargin").toInt(), 84);
            QQuickItem *tint = visibleItem(view, QStringLiteral("selectionTint"));
            QVERIFY(tint);
            QCOMPARE(tint->property("color").value<QColor>(), AppTheme::alpha(AppTheme::primary(), 0.09));
            keepShot(view, QStringLiteral("chat-reaction-bar-%1-%2").arg(window.width()).arg(int(pressX)));
            page->actions()->deselect();
            QTRY_VERIFY(!bar->isVisible());
        }
        QCOMPARE(list->property("topMargin").toInt(), 64);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view, std::move(page));
    }

    // Scrolled away, the member answers (or edits) an older message through the message menu,
    // types and sends twice: the keys go to the field, and each sent row ends in full view.
    void writingFromTheMenuTakesTheKeysAndSendsInView_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("action");
        QTest::newRow("1280x720 Antworten") << QSize(1280, 720) << QStringLiteral("Antworten");
        QTest::newRow("900x600 Antworten") << QSize(900, 600) << QStringLiteral("Antworten");
        QTest::newRow("1280x720 Bearbeiten") << QSize(1280, 720) << QStringLiteral("Bearbeiten");
        QTest::newRow("900x600 Bearbeiten") << QSize(900, 600) << QStringLiteral("Bearbeiten");
    }
    void writingFromTheMenuTakesTheKeysAndSendsInView()
    {
        QFETCH(QSize, window);
        QFETCH(QString, action);
        QList<ChatMessage> messages;
        // Rows of many heights: the list can only guess where rows it has not laid out lie.
        for (int n = 0; n < 60; ++n) {
            ChatMessage message = cached(QStringLiteral("m%1").arg(n), n * 60, MessageType::text,
                                         n % 3 == 0 ? ChatRestFixture::aliceId : ChatRestFixture::kalleId);
            if (n < 45)
                message.body = QStringLiteral("Zeile\n").repeated(n % 4 * 4 + 2) + message.body;
            messages.append(message);
        }
        cache(messages);
        auto page = open();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, *page, window));
        waitLoaded(*page, 2);
        QQuickItem *panel = findItem(view, QStringLiteral("bottomPanel"));
        QQuickItem *list = findItem(view, QStringLiteral("messageList"));
        const auto rowOf = [&](const QString &messageId) -> QQuickItem * {
            for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (row->isVisible() && row->property("messageId").toString() == messageId)
                    return row;
            }
            return nullptr;
        };
        const auto inFull = [&](const QString &messageId) {
            QQuickItem *row = rowOf(messageId);
            return row && row->height() > 0 &&
                   row->mapToScene({0, row->height()}).y() <= panel->mapToScene({0, 0}).y() + 0.5 &&
                   row->mapToScene({0, 0}).y() >= list->property("topMargin").toReal();
        };
        // Where a row and the list stand, for a failure's reader.
        const auto describe = [&](const QString &messageId) {
            QQuickItem *row = rowOf(messageId);
            return QStringLiteral("%1: %2..%3, panel at %4, contentY %5")
                .arg(messageId)
                .arg(row ? row->mapToScene({0, 0}).y() : -1)
                .arg(row ? row->mapToScene({0, row->height()}).y() : -1)
                .arg(panel->mapToScene({0, 0}).y())
                .arg(list->property("contentY").toReal());
        };
        const QString newest = page->timeline()->messages().first().id;
        QTRY_VERIFY(inFull(newest));

        // Dragged down (the list scrolls up) until the newest row is out of view; the newest own
        // message in full view is the one written to.
        const auto hidden = [&](const QString &messageId) {
            QQuickItem *row = rowOf(messageId);
            return !row || row->mapToScene({0, 0}).y() >= panel->mapToScene({0, 0}).y();
        };
        const auto olderOwnInFull = [&] {
            for (int n = 57; n >= 0; n -= 3) {
                if (inFull(QStringLiteral("m%1").arg(n)))
                    return QStringLiteral("m%1").arg(n);
            }
            return QString();
        };
        const QPoint top = list->mapToScene({list->width() / 2, list->height() * 0.3}).toPoint();
        // A slow machine (the sanitizer build) makes less of each drag: more turns, as many as
        // needed, until the newest row is gone and an older own one is whole.
        for (int turn = 0; turn < 40 && !(hidden(newest) && !olderOwnInFull().isEmpty()); ++turn) {
            QTest::mousePress(&view, Qt::LeftButton, {}, top);
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(&view, top + QPoint(0, step * 20), 20);
            QTest::mouseRelease(&view, Qt::LeftButton, {}, top + QPoint(0, 200), 20);
            QTRY_VERIFY(!list->property("moving").toBool());
        }
        QVERIFY2(hidden(newest), qPrintable(describe(newest)));
        const QString older = olderOwnInFull();
        QVERIFY(!older.isEmpty());

        // The message menu on the older message, then the action.
        QQuickItem *olderBubble = visibleItems(rowOf(older), QStringLiteral("bubble")).value(0);
        QVERIFY(olderBubble);
        QTest::mouseClick(
            &view, Qt::RightButton, {},
            olderBubble->mapToScene({olderBubble->width() / 2, olderBubble->height() / 2}).toPoint());
        QTRY_VERIFY(page->actions()->hasSelection());
        QQuickItem *choice = nullptr;
        for (QQuickItem *button : visibleItems(view.contentItem(), QStringLiteral("selectionAction"))) {
            if (button->property("label").toString() == action)
                choice = button;
        }
        QVERIFY(choice);
        clickItem(view, choice);
        QTRY_VERIFY(!page->actions()->hasSelection());

        // The field has the keys, the caret at its end: the space bar writes a blank.
        QQuickItem *field = findItem(view, QStringLiteral("composerField"));
        QTRY_COMPARE(view.activeFocusItem(), field);
        const QString before = field->property("text").toString();
        QCOMPARE(field->property("cursorPosition").toInt(), before.size());
        typeInto(view, QStringLiteral(" Bis gleich"));
        QCOMPARE(field->property("text").toString(), before + QStringLiteral(" Bis gleich"));
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_VERIFY(field->property("text").toString().isEmpty());
        const bool replying = action == QLatin1StringView("Antworten");
        int sends = 0;
        if (replying)
            answerSend(++sends);
        const QString first = replying ? QStringLiteral("server-1") : older;
        QTRY_VERIFY2(inFull(first), qPrintable(describe(first)));
        QTRY_VERIFY(!page->composer()->replying() && !page->composer()->editing());

        // The next text too; the field keeps the keys.
        QCOMPARE(view.activeFocusItem(), field);
        typeInto(view, QStringLiteral("Noch was"));
        QTest::keyClick(&view, Qt::Key_Return);
        answerSend(++sends);
        const QString second = QStringLiteral("server-%1").arg(sends);
        QTRY_COMPARE(page->timeline()->messages().first().id, second);
        QTRY_VERIFY2(inFull(second), qPrintable(describe(second)));
        if (replying)
            QVERIFY(inFull(first));
        keepShot(view, QStringLiteral("chat-sent-after-%1-%2").arg(action).arg(window.width()));
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view, std::move(page));
    }

    void pinnedCardsTypingAndCallShowOverTheList_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("cardWidth");
        QTest::newRow("wide window") << 900 << 520;
        QTest::newRow("narrow window") << 400 << 376;
    }
    void pinnedCardsTypingAndCallShowOverTheList()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, cardWidth);
        cache({cached(QStringLiteral("text"), 10), pendingRide()});
        auto page = open();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, *page, QSize(windowWidth, 720)));
        waitLoaded(*page, 2);
        push(QStringLiteral("typing:start"),
             QJsonObject{{QStringLiteral("chatId"), kalleChat},
                         {QStringLiteral("userId"), ChatRestFixture::kalleId}});
        push(QStringLiteral("voice:participants:update"),
             QJsonObject{{QStringLiteral("chatId"), kalleChat},
                         {QStringLiteral("participants"),
                          QJsonArray{QJsonObject{{QStringLiteral("identity"), ChatRestFixture::kalleId},
                                                 {QStringLiteral("name"), QStringLiteral("Kalle")}}}}});
        QTRY_COMPARE(findItem(view, QStringLiteral("typingText"))->property("text"),
                     QVariant(QStringLiteral("tippt…")));
        QVERIFY(findItem(view, QStringLiteral("typingLine"))->isVisible());
        QTRY_VERIFY(page->callActive());

        QQuickItem *card = visibleItem(view, QStringLiteral("pinnedCard"));
        QVERIFY(card);
        QCOMPARE(int(card->width()), cardWidth);
        QVERIFY(visibleItem(view, QStringLiteral("requestPrimaryButton")));
        // The list keeps clear of header and strip; the rail moves below the strip.
        QCOMPARE(findItem(view, QStringLiteral("messageList"))->property("topMargin").toInt(), 64 + 236);
        QQuickItem *rail = findItem(view, QStringLiteral("voiceRail"));
        QCOMPARE(int(rail->y()), 54 + 236);
        QTRY_COMPARE(int(rail->height()), 27);
        QVERIFY(!findItem(view, QStringLiteral("voiceRailMore"))->isVisible());
        keepShot(view, QStringLiteral("26-conversation-%1").arg(windowWidth));
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view, std::move(page));
    }

    void aShortConversationPagesBackUnscrolled()
    {
        cache({cached(QStringLiteral("a"), 10), cached(QStringLiteral("b"), 20)});
        auto page = open();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, *page));
        waitLoaded(*page, 2);
        const auto olderPageAsked = [this] {
            const QJsonArray requests =
                m_rest.server.requests(QStringLiteral("/api/chats/%1/messages").arg(kalleChat));
            for (const QJsonValue &request : requests) {
                if (request[u"query"].toObject().contains(QStringLiteral("before")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(olderPageAsked());
        QTRY_VERIFY(!page->timeline()->loadingMore());
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view, std::move(page));
    }

    void rowsScrolledAwayLeaveNoBubbleWithoutItsState()
    {
        QList<ChatMessage> messages;
        for (int n = 0; n < 60; ++n)
            messages.append(cached(QStringLiteral("m%1").arg(n), n));
        cache(messages);
        auto page = open();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, *page));
        waitLoaded(*page, 2);
        // Not the newest row: the list keeps its current item.
        QTRY_VERIFY(findItem(view, QStringLiteral("row_1")));
        const QPointer<QObject> newestBubble =
            findItem(view, QStringLiteral("row_1"))->property("bubble").value<QObject *>();
        QVERIFY(newestBubble);
        // To the oldest end: the list lets go of the newest rows and their items go level by level.
        QQuickItem *list = findItem(view, QStringLiteral("messageList"));
        // Scrolled up screen by screen, as a wheel would.
        for (int step = 0; step < 12 && !list->property("atYBeginning").toBool(); ++step) {
            list->setProperty("contentY", list->property("contentY").toReal() - 300);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(!findItem(view, QStringLiteral("row_1")));
        QTRY_VERIFY((view.engine()->collectGarbage(), !newestBubble));
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        // The rows still shown keep their bubbles. A row the list is still making (it makes rows
        // ahead of the viewport over several frames) has its bubble once it is complete.
        QList<QPointer<QQuickItem>> shown;
        for (int row = 0; row < page->timeline()->rows()->rowCount(); ++row) {
            if (QQuickItem *item = findItem(view, QStringLiteral("row_%1").arg(row)))
                shown.append(item);
        }
        QVERIFY(!shown.isEmpty());
        for (const QPointer<QQuickItem> &row : std::as_const(shown))
            QTRY_VERIFY(!row || row->property("bubble").value<QObject *>());
        closeView(view, std::move(page));
    }

    void theCallButtonOpensTheCallPage()
    {
        auto page = open(QStringLiteral("chat-global"), QStringLiteral("group"));
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, *page));
        waitLoaded(*page, 1);
        QTRY_VERIFY(!page->timeline()->members().isEmpty());
        clickItem(view, findItem(view, QStringLiteral("headerCall")));
        QCOMPARE(m_calls.size(), 1);
        const CallPageRequest &call = m_calls.first();
        QCOMPARE(call.chatId, QStringLiteral("chat-global"));
        QCOMPARE(call.title, page->headerTitle());
        QCOMPARE(call.chatType, std::optional<QString>(QStringLiteral("group")));
        QCOMPARE(call.members.size(), page->timeline()->members().size());
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view, std::move(page));
    }

    // Pictures in a member's Markdown are links to their addresses: drawing the bubble fetches
    // nothing, a click opens the address like any other link.
    void markdownPicturesAreLinksNotFetched()
    {
        QStringList pictures;
        QString body;
        for (int n = 0; n < 20; ++n) {
            pictures.append(QStringLiteral("/media/files/markdown-%1.png").arg(n));
            body += QStringLiteral("![Bild %1](%2%3) ").arg(n).arg(m_rest.server.baseUrl(), pictures.last());
        }
        ChatMessage message = cached(QStringLiteral("pictures"), 30);
        message.body = body;
        cache({message});
        auto page = open();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, *page));
        waitLoaded(*page, 2);
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = visibleItem(view, QStringLiteral("bodyText"))));
        drawFrame(view);

        QTextDocument shown;
        shown.setHtml(text->property("text").toString());
        QStringList targets;
        for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isAnchor())
                    targets.append(it.fragment().charFormat().anchorHref());
            }
        }
        QStringList expected;
        for (const QString &path : std::as_const(pictures))
            expected.append(m_rest.server.baseUrl() + path);
        QCOMPARE(targets, expected);
        MarkupProbe probe(m_rest.server);
        const QString control = probe.awaitControlPicture(*text);
        QVERIFY2(control.isEmpty(), qPrintable(control));
        for (const QString &path : std::as_const(pictures))
            QVERIFY2(m_rest.server.requests(path).isEmpty(), qPrintable(path));

        // The first link sits at the start of the first line.
        QString first;
        QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, first), Q_ARG(qreal, 2),
                                  Q_ARG(qreal, 10));
        QCOMPARE(first, expected.first());
        QTest::mouseClick(&view, Qt::LeftButton, {}, text->mapToScene(QPointF(2, 10)).toPoint());
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(expected.first())});
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view, std::move(page));
    }

    // A bubble is rebuilt on every change of its row and whenever the row scrolls back into view;
    // the message's player is the timeline's, so playback and its controls survive it.
    void aPlayingVoiceMessageKeepsItsPlayer()
    {
        QList<ChatMessage> messages;
        for (int n = 0; n < 60; ++n)
            messages.append(cached(QStringLiteral("old-%1").arg(n), 10 + n));
        ChatMessage voice = cached(QStringLiteral("voice"), 1000, MessageType::voice);
        voice.body = QStringLiteral("[0.2,0.8,0.5]");
        voice.mediaUrl = QStringLiteral("http://127.0.0.1:9/voice.ogg");
        messages.append(voice);
        // A long list opens at its newest row; the voice message sits above it.
        messages.append(cached(QStringLiteral("newest"), 1001));
        cache(messages);
        auto page = open();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, *page));
        waitLoaded(*page, 2);
        // The players the shown voice controls are bound to: a row being rebuilt may briefly show
        // its old item beside the new one.
        const auto shownPlayers = [&view] {
            QSet<QObject *> players;
            for (QQuickItem *button : findItems(view.contentItem(), QStringLiteral("voicePlay"))) {
                if (button->isVisible())
                    players.insert(button->parentItem()->property("state").value<QObject *>());
            }
            return players;
        };
        const auto shownPlayer = [&shownPlayers]() -> QObject * {
            const QSet<QObject *> players = shownPlayers();
            return players.size() == 1 ? *players.cbegin() : nullptr;
        };
        const auto playing = [&shownPlayer] {
            QObject *player = shownPlayer();
            return player && player->property("playing").toBool();
        };
        QTRY_VERIFY(shownPlayer());
        QQuickItem *panel = findItem(view, QStringLiteral("bottomPanel"));
        QQuickItem *button = visibleItem(view, QStringLiteral("voicePlay"));
        QVERIFY(button->mapToScene({0, button->height()}).y() <= panel->mapToScene({0, 0}).y());
        clickItem(view, button);
        QTRY_VERIFY(playing());
        QCOMPARE(m_audio.made.size(), 1);
        const QPointer<FakeAudioPlayback> playback = m_audio.made.first();

        // The voice message's row has been given a new bubble.
        const auto voiceBubble = [&view, &page] {
            for (int index = 0; index < page->timeline()->rows()->rowCount(); ++index) {
                for (QQuickItem *row : findItems(view.contentItem(), QStringLiteral("row_%1").arg(index))) {
                    auto *bubble =
                        qobject_cast<MessageBubbleState *>(row->property("bubble").value<QObject *>());
                    if (row->isVisible() && bubble && bubble->message().id == QStringLiteral("voice"))
                        return QPointer<MessageBubbleState>(bubble);
                }
            }
            return QPointer<MessageBubbleState>();
        };
        const QPointer<MessageBubbleState> firstBubble = voiceBubble();
        QVERIFY(firstBubble);
        push(QStringLiteral("reaction:update"),
             {{QStringLiteral("messageId"), QStringLiteral("voice")},
              {QStringLiteral("reactions"), QJsonObject{{QStringLiteral("🍺"), 1}}},
              {QStringLiteral("changedByUserId"), ChatRestFixture::kalleId},
              {QStringLiteral("changedToEmoji"), QStringLiteral("🍺")}});
        QTRY_VERIFY(!page->timeline()->messages().at(1).reactions.isEmpty());
        QTRY_VERIFY(voiceBubble() && voiceBubble() != firstBubble);
        QTRY_VERIFY(playing());

        push(QStringLiteral("message:new"), messageJson(cached(QStringLiteral("after"), 1002)));
        QTRY_COMPARE(page->timeline()->messages().first().id, QStringLiteral("after"));
        QTRY_VERIFY(playing());

        // Scrolled to the oldest end, the row and its bubble go; back at the newest, a new bubble
        // shows the same playback.
        QQuickItem *list = findItem(view, QStringLiteral("messageList"));
        for (int step = 0; step < 12 && !list->property("atYBeginning").toBool(); ++step) {
            list->setProperty("contentY", list->property("contentY").toReal() - 300);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(!voiceBubble());
        QTRY_VERIFY(shownPlayers().isEmpty());
        QVERIFY(playback);
        QVERIFY(QMetaObject::invokeMethod(list, "showNewest"));
        QTRY_VERIFY(voiceBubble());
        QTRY_VERIFY(playing());
        QCOMPARE(m_audio.made.size(), 1);
        // Positioned at the newest end, the controls come out from under the bottom panel.
        const auto reachable = [&view, panel] {
            QQuickItem *shown = visibleItem(view, QStringLiteral("voicePlay"));
            return shown && shown->mapToScene({0, shown->height()}).y() <= panel->mapToScene({0, 0}).y();
        };
        QTRY_VERIFY(reachable());

        // The shown controls drive the one playback; the rows made on the way lie on top of each
        // other until a frame lays them out.
        drawFrame(view);
        clickItem(view, visibleItem(view, QStringLiteral("voicePlay")));
        QTRY_VERIFY(!playing());
        QCOMPARE(m_audio.made.size(), 1);
        QCOMPARE(playback->calls, QStringList({QStringLiteral("play"), QStringLiteral("pause")}));
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));

        // Leaving the page releases the player and with it the sound.
        closeView(view, std::move(page));
        QVERIFY(playback.isNull());
    }

    void aLiveMessageOrAnEditComputesOnlyItsRows()
    {
        QList<ChatMessage> messages;
        for (int n = 0; n < 60; ++n)
            messages.append(cached(QStringLiteral("m%1").arg(n), 10 + n));
        cache(messages);
        // With the partner's picture known, no member list arrives to rebuild the list later.
        auto page = open(kalleChat, QStringLiteral("direct"), QStringLiteral("http://127.0.0.1:9/kalle.png"));
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, *page));
        waitLoaded(*page, 2);
        const ChatScreenRowModel &rows = *page->timeline()->rows();
        // The server's older page comes once the view nears the oldest row; then nothing more
        // changes the list.
        page->timeline()->setDistanceToOldest(0);
        QTRY_VERIFY(!page->timeline()->hasMore() && !page->timeline()->loadingMore());
        // The cache's newest 50 and the server's two.
        QCOMPARE(rows.rowCount(), 52);

        // Other shown rows keep their items and bubbles; `rebuilt` gets a new bubble.
        const auto expectKept = [](const ShownRows &before, const ShownRows &after, const QString &rebuilt,
                                   int atLeast) {
            int kept = 0;
            for (auto row = before.cbegin(); row != before.cend(); ++row) {
                if (!after.contains(row.key()))
                    continue;
                const auto &[item, bubble] = after.value(row.key());
                QVERIFY2(row->first && item == row->first, qPrintable(row.key()));
                QVERIFY2(bubble && (bubble == row->second) == (row.key() != rebuilt), qPrintable(row.key()));
                ++kept;
            }
            QVERIFY2(kept >= atLeast, qPrintable(QString::number(kept)));
        };

        // A live message: its row and the former newest, now grouped with it.
        ShownRows before = shownRows(view);
        qint64 computed = rows.rowsComputed();
        push(QStringLiteral("message:new"), messageJson(cached(QStringLiteral("live"), 1000)));
        QTRY_VERIFY(shownRows(view).contains(QStringLiteral("live")));
        QCOMPARE(rows.rowsComputed() - computed, 2);
        QCOMPARE(rows.rowCount(), 53);
        expectKept(before, shownRows(view), QStringLiteral("m59"), 5);
        if (QTest::currentTestFailed())
            return;

        // An edit: its own row only.
        before = shownRows(view);
        QVERIFY(before.contains(QStringLiteral("m57")));
        computed = rows.rowsComputed();
        push(QStringLiteral("message:edited"), {{QStringLiteral("messageId"), QStringLiteral("m57")},
                                                {QStringLiteral("body"), QStringLiteral("neu")}});
        QTRY_COMPARE(page->timeline()->messages().at(3).body, QStringLiteral("neu"));
        QCOMPARE(rows.rowsComputed() - computed, 1);
        expectKept(before, shownRows(view), QStringLiteral("m57"), 5);
        if (QTest::currentTestFailed())
            return;

        // A picture joining the run of the newest one: the run's row only.
        const auto pushPicture = [this](const QString &id, qint64 seconds) {
            QJsonObject picture = messageJson(cached(id, seconds, MessageType::image));
            picture.insert(QStringLiteral("mediaUrl"),
                           m_rest.server.baseUrl() + QStringLiteral("/images/%1.png").arg(id));
            push(QStringLiteral("message:new"), picture);
        };
        pushPicture(QStringLiteral("p1"), 1001);
        QTRY_VERIFY(shownRows(view).contains(QStringLiteral("p1")));
        before = shownRows(view);
        computed = rows.rowsComputed();
        pushPicture(QStringLiteral("p2"), 1002);
        QTRY_VERIFY(shownRows(view).contains(QStringLiteral("p2")));
        QCOMPARE(rows.rowsComputed() - computed, 1);
        QCOMPARE(rows.index(0).data(ChatScreenRowModel::ImageGroupSizeRole).toInt(), 2);
        QVERIFY(!shownRows(view).contains(QStringLiteral("p1")));
        expectKept(before, shownRows(view), QString(), 2);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view, std::move(page));
    }

private:
    // The row items inside the list's viewport by message id, with their bubbles.
    using ShownRows = QHash<QString, std::pair<QPointer<QQuickItem>, QPointer<QObject>>>;
    static ShownRows shownRows(QQuickView &view)
    {
        QQuickItem *list = findItem(view, QStringLiteral("messageList"));
        const QRectF viewport(0, 0, list->width(), list->height());
        ShownRows rows;
        for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            const QRectF area = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
            if (item->objectName().startsWith(QLatin1StringView("row_")) && item->isVisible() &&
                area.intersects(viewport))
                rows.insert(item->property("messageId").toString(),
                            {item, item->property("bubble").value<QObject *>()});
        }
        return rows;
    }

    void cache(const QList<ChatMessage> &messages)
    {
        QVERIFY(QCoro::waitFor(m_services->cache->upsertMessages(messages)));
        // A cursor after every message: the server adds nothing newer.
        QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(kalleChat, timeAt(900'000).toIsoString())));
    }

    // The page and a count of its reveal requests, from the first one on.
    std::unique_ptr<ChatScreenState> open(const QString &chatId = kalleChat,
                                          const QString &chatType = QStringLiteral("direct"),
                                          const std::optional<QString> &avatarUrl = std::nullopt)
    {
        ChatScreenFixture::Dependencies deps = m_services->dependencies();
        deps.timeline.audio = &m_audio;
        deps.timeline.bubbles.urls = &m_urls;
        deps.page.openCallPage = [this](CallPageRequest request) { m_calls.append(std::move(request)); };
        deps.timeline.bubbles.dayLabel = [](const QDateTime &moment) { return ChatDates().dayLabel(moment); };
        return ChatScreenFixture::open(ChatScreenState::Inputs{.chatId = chatId,
                                                               .title = QStringLiteral("Kalle"),
                                                               .avatarUrl = avatarUrl,
                                                               .chatType = chatType},
                                       std::move(deps), [this](ChatTimeline &timeline) {
                                           m_reveals = std::make_unique<RevealCount>(timeline);
                                       });
    }

    // The load ends with its last reveal request, `reveals` in all; the view answers each.
    void waitLoaded(ChatScreenState &page, int reveals)
    {
        // The load runs against the double and the database thread: slow on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(m_reveals->size(), reveals, 20000);
        QTRY_VERIFY(page.timeline()->listRevealed());
        QVERIFY(!page.timeline()->revealPending());
        // Rows of the list before a reset leave the item tree.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool show(QQuickView &view, ChatScreenState &page, QSize size = QSize(600, 720))
    {
        setUpQml(*view.engine());
        return showView(view, QStringLiteral("screens/chat/ChatScreen.qml"),
                        {{QStringLiteral("state"), QVariant::fromValue(&page)}}, size);
    }

    // The view goes before its state; the page's last writes finish before the stores go.
    void closeView(QQuickView &view, std::unique_ptr<ChatScreenState> page)
    {
        view.setSource(QUrl());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page.reset();
        QCoreApplication::sendPostedEvents();
    }

    void push(const QString &event, const QJsonObject &payload)
    {
        QVERIFY(m_sockets->push({.event = event, .args = QJsonArray{payload}}) > 0);
    }

    // The server's answer to the app's send number `count`: the text under the server's id,
    // the sender's copy with its local id.
    void answerSend(int count)
    {
        QTRY_COMPARE(m_sockets->events(QStringLiteral("message:send")).size(), count);
        const QJsonObject sent = m_sockets->events(QStringLiteral("message:send"))
                                     .last()
                                     .toObject()
                                     .value(QStringLiteral("args"))
                                     .toArray()
                                     .first()
                                     .toObject();
        ChatMessage message = cached(QStringLiteral("server-%1").arg(count), 100'000 + count,
                                     MessageType::text, ChatRestFixture::aliceId);
        message.body = sent.value(QStringLiteral("body")).toString();
        QJsonObject payload = messageJson(message);
        payload.insert(QStringLiteral("localId"), sent.value(QStringLiteral("localId")));
        push(QStringLiteral("message:new"), payload);
    }

    AppRadio m_radio;
    ChatRestFixture m_rest;
    std::unique_ptr<SocketDouble> m_sockets;
    std::unique_ptr<ChatScreenFixture> m_services;
    QList<CallPageRequest> m_calls;
    std::unique_ptr<RevealCount> m_reveals;
    FakeAudioPlayer m_audio;
    RecordingUrlOpener m_urls;
};

QTEST_MAIN(TestChatScreenView)
#include "tst_chat_screen_view.moc"
