/*
 * Tests the quick reaction bar's "+" and the sheet of every emoji against the REST and socket
 * doubles. Each test opens Kalle's chat through ChatScreenFixture and waits for the seeded message
 * to appear in the timeline. The first test drives ChatMessageActionsState directly. The second
 * loads reactionsView in a QQuickView and clicks items found by objectName. Results are checked in
 * three places: reaction:toggle events seen by SocketDouble, the usage counts stored as JSON under
 * usageKey in the preferences, and the actions' own state.
 */
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "qml_test_setup.h"
#include "screens/chat/chat_message_actions.h"
#include "screens/chat/chat_screen.h"
#include "services/store/database/database_worker.h"
#include "socket_double.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

// The chat every test opens in init.
const QString kalleChat = QStringLiteral("chat-kalle");
// Seeded in Kalle's chat, one of Kalle's messages.
const QString kallesMessageId = QStringLiteral("m-k1");

// The quick bar and the sheet of every emoji over a page, as the conversation shows them.
const QByteArray reactionsView = R"(
import QtQuick
import Lumtra

Rectangle {
    id: root

    required property ChatMessageActionsState actions

    color: AppTheme.surface

    QuickReactionBar {
        objectName: "quickReactionBar"
        actions: root.actions
    }

    AllReactionsSheet {
        actions: root.actions
    }
}
)";

} // namespace

// The quick bar's "+" and the sheet of every emoji: what goes out to the double, what is counted
// and what the sheet shows.
class TestAllReactions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_rest.start(), qPrintable(m_rest.server.errorText()));
        // The socket double reads events from the same server that was started once here.
        m_sockets = std::make_unique<SocketDouble>(m_rest.server);
    }

    void init()
    {
        // Reset before each test. Both tests expect exactly one toggle, which relies on nothing
        // being left over from an earlier test.
        m_rest.reset();
        m_services = std::make_unique<ChatScreenFixture>(m_rest);
        QVERIFY(m_services->init());
        QVERIFY(m_services->connect());
        m_page =
            ChatScreenFixture::open(ChatScreenState::Inputs{.chatId = kalleChat}, m_services->dependencies());
        // Waits up to 20 s both for loading to end and for the seeded message. message() indexes
        // by indexOf and does not check for -1.
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->timeline()->loading() && indexOf(kallesMessageId) >= 0, 20000);
    }

    void cleanup()
    {
        // Posted events run while the page and services still exist, before they are destroyed
        // below.
        QCoreApplication::sendPostedEvents();
        m_page.reset();
        m_services.reset();
        // Waits for database work from this test to finish before the next test resets the double.
        DatabaseWorker::instance().waitForIdle();
    }

    void plusThenAnEmojiReactsOnceAndCountsIt()
    {
        ChatMessageActionsState &actions = *m_page->actions();
        actions.select(message(kallesMessageId), {300, 400});
        // With a selection, "+" ends the selection and opens the sheet.
        actions.showAllReactions();
        QVERIFY(!actions.hasSelection());
        QVERIFY(actions.allReactionsOpen());

        // Choosing from the open sheet closes it, sends one toggle, counts one use, and moves the
        // emoji to the front of the quick reactions.
        actions.chooseFromAllReactions(QStringLiteral("🦆"));
        QVERIFY(!actions.allReactionsOpen());
        // The toggle reaches the double asynchronously, so this retries until it arrives.
        QTRY_COMPARE(toggles().size(), 1);
        QCOMPARE(toggles().first(), QJsonObject({{QStringLiteral("messageId"), kallesMessageId},
                                                 {QStringLiteral("emoji"), QStringLiteral("🦆")}}));
        QCOMPARE(storedUsage(), QJsonObject({{QStringLiteral("🦆"), 1}}));
        QCOMPARE(actions.quickReactions().first(), QStringLiteral("🦆"));

        // With the sheet closed an emoji counts for nothing.
        actions.chooseFromAllReactions(QStringLiteral("🦆"));
        QCOMPARE(storedUsage(), QJsonObject({{QStringLiteral("🦆"), 1}}));
        // Without a selection "+" opens nothing; the page's close closes the sheet.
        actions.showAllReactions();
        QVERIFY(!actions.allReactionsOpen());
        // This opens the sheet for a message directly, with no selection needed.
        actions.showAllReactionsSheet(message(kallesMessageId));
        QVERIFY(actions.allReactionsOpen());
        actions.close();
        QVERIFY(!actions.allReactionsOpen());
        // None of the calls since the first choice sent another toggle.
        QCOMPARE(toggles().size(), 1);
    }

    void theSheetOffersEveryEmojiByCategory()
    {
        ChatMessageActionsState &actions = *m_page->actions();
        QQuickView view;
        // Collects the engine's QML warnings; the test fails at the end if there are any.
        QmlWarnings warnings(*view.engine());
        setUpQml(*view.engine());
        // The actions state is handed in as the required property of reactionsView, in a 900×700
        // window.
        QVERIFY(showQml(view, reactionsView, {{QStringLiteral("actions"), QVariant::fromValue(&actions)}},
                        {900, 700}));
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // "+" after the six reactions ends the selection and opens the sheet.
        actions.select(message(kallesMessageId), {300, 400});
        QQuickItem *bar = findItem(view, QStringLiteral("quickReactionBar"));
        QTRY_VERIFY(bar->isVisible());
        QQuickItem *more = findItem(view, QStringLiteral("quickReactionMore"));
        QCOMPARE(more->size(), QSizeF(30, 30));
        clickItem(view, more);
        QTRY_VERIFY(actions.allReactionsOpen());
        QVERIFY(!actions.hasSelection());
        QVERIFY(!bar->isVisible());

        // Opened at 52 % of the window, the recent emojis first: none yet.
        QTRY_VERIFY(findItem(view, QStringLiteral("emojiGrid")));
        QQuickItem *grid = findItem(view, QStringLiteral("emojiGrid"));
        QCOMPARE(findItem(view, QStringLiteral("allReactionsTitle"))->property("text").toString(),
                 QStringLiteral("Reaktion wählen"));
        QQuickItem *handle = findItem(view, QStringLiteral("sheetHandle"));
        // The handle's distance from the window's bottom edge must equal 52 % of the height, so
        // 364 px for a 700 px window. Both sides are rounded to whole pixels.
        QTRY_COMPARE(qRound(view.height() - handle->mapToScene({0, 0}).y()), qRound(0.52 * view.height()));
        QTRY_VERIFY(findItem(view, QStringLiteral("noRecents"))->isVisible());
        // The recents tab starts empty because no usage is stored yet.
        QCOMPARE(visibleItems(grid, QStringLiteral("emojiCell")).size(), 0);

        // The smileys: eight to a row, the bar's indicator under their tab.
        QQuickItem *smileysTab = findItem(view, QStringLiteral("emojiCategory1"));
        clickItem(view, smileysTab);
        QTRY_VERIFY(!findItem(view, QStringLiteral("noRecents"))->isVisible());
        QTRY_VERIFY(visibleItems(grid, QStringLiteral("emojiCell")).size() >= 8);
        const QList<QQuickItem *> cells = visibleItems(grid, QStringLiteral("emojiCell"));
        // Each cell is an eighth of the grid's width. Cells 0 and 7 share a row, and cell 8 starts
        // the next one.
        QCOMPARE(cells.at(0)->width(), grid->width() / 8);
        QCOMPARE(cells.at(7)->y(), cells.at(0)->y());
        QVERIFY(cells.at(8)->y() > cells.at(0)->y());
        QCOMPARE(findItem(view, QStringLiteral("emojiCategoryIndicator"))->x(), smileysTab->x());
        keepShot(view, QStringLiteral("32-emoji-sheet"));

        // A tap reacts with the emoji and closes the sheet.
        clickItem(view, cells.at(1));
        QTRY_VERIFY(!actions.allReactionsOpen());
        QTRY_COMPARE(toggles().size(), 1);
        QCOMPARE(toggles().first()[QStringLiteral("emoji")].toString(), QStringLiteral("😃"));
        QCOMPARE(storedUsage(), QJsonObject({{QStringLiteral("😃"), 1}}));

        // Opened again, the recent emojis hold it.
        actions.select(message(kallesMessageId), {300, 400});
        QTRY_VERIFY(bar->isVisible());
        clickItem(view, findItem(view, QStringLiteral("quickReactionMore")));
        QTRY_VERIFY(actions.allReactionsOpen());
        QTRY_VERIFY(findItem(view, QStringLiteral("emojiGrid")));
        grid = findItem(view, QStringLiteral("emojiGrid"));
        // Recents now hold exactly the one emoji used above.
        QTRY_COMPARE(visibleItems(grid, QStringLiteral("emojiCell")).size(), 1);
        QVERIFY(!findItem(view, QStringLiteral("noRecents"))->isVisible());
        actions.closeAllReactions();

        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        // Unloading the source and running deferred deletes removes the QML items before the view
        // and the actions state are destroyed.
        view.setSource(QUrl());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    qsizetype indexOf(const QString &id) const
    {
        // Linear search of the timeline; returns -1 when the id is absent.
        const QList<ChatMessage> &messages = m_page->timeline()->messages();
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (messages.at(i).id == id)
                return i;
        }
        return -1;
    }

    // Callers rely on init having waited until this message is present.
    ChatMessage message(const QString &id) const { return m_page->timeline()->messages().at(indexOf(id)); }

    // The payloads of the "reaction:toggle" events that reached the double.
    QList<QJsonObject> toggles()
    {
        QList<QJsonObject> payloads;
        // The payload is the first argument of each recorded event.
        for (const QJsonValue &event : m_sockets->events(QStringLiteral("reaction:toggle")))
            payloads.append(event[QStringLiteral("args")][0].toObject());
        return payloads;
    }

    QJsonObject storedUsage()
    {
        // A missing key gives an empty string. That parses to a null document, whose object() is
        // empty.
        return QJsonDocument::fromJson(
                   m_rest.preferences.getString(QString::fromLatin1(ChatMessageActionsState::usageKey))
                       .value_or(QString())
                       .toUtf8())
            .object();
    }

    ChatRestFixture m_rest;
    std::unique_ptr<SocketDouble> m_sockets;
    std::unique_ptr<ChatScreenFixture> m_services;
    // cleanup destroys the page before the services it was built from.
    std::unique_ptr<ChatScreenState> m_page;
};

QTEST_MAIN(TestAllReactions)
#include "tst_all_reactions.moc"
