/*
 * Tests ChatComposerState in two settings. One is inside a ChatScreenState page opened through
 * ChatScreenFixture, which talks to the REST fixture's server and the SocketDouble. The other is a
 * standalone composer from groupComposer, whose send callback only records into m_shownSent.
 * Outcomes are read from the socket events the double records ("message:send", "typing:start",
 * "typing:stop"), the server's logged requests, the draft keys in the fixture's preferences, the
 * FakeSoundEffects log and the errors a page reports. The server and socket double start once for
 * the whole case, while init rebuilds the chat services, sounds and recorders for each test. Draft
 * saves run on ManualTimers that fire only when a test advances them.
 */
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "fake_sound_effects.h"
#include "held_database_worker.h"
#include "manual_timer.h"
#include "platform/session_keys.h"
#include "record_ids.h"
#include "screens/chat/chat_composer.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/composer_mentions.h"
#include "services/chat/chat_sound_service.h"
#include "socket_double.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

// A draft for this chat is stored under SessionKeys::draftPrefix followed by this id.
const QString kalleChat = QStringLiteral("chat-kalle");
// Seeded in Kalle's chat: one of Alice's own messages and one of Kalle's.
const QString ownMessageId = QStringLiteral("m-k2");
const QString kallesMessageId = QStringLiteral("m-k1");

// A chat member with an id, a display name and an online flag, offline unless stated.
ChatMember member(const QString &id, const QString &name, bool online = false)
{
    ChatMember made;
    made.id = id;
    made.displayName = name;
    made.online = online;
    return made;
}

// Each chip is a map, and only its "displayName" is kept, in chip order.
QStringList namesOf(const QVariantList &chips)
{
    QStringList names;
    for (const QVariant &chip : chips)
        names.append(chip.toMap().value(QStringLiteral("displayName")).toString());
    return names;
}

} // namespace

// The composer against the test double: what Enter sends, the typing signals, the offline queue,
// drafts, mentions, replies and edits.
class TestChatComposer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void enterSendsTheTextWithItsReply_data();
    void enterSendsTheTextWithItsReply();
    void blanksSendNothingButAreTheDraft();
    void typingSignalsRunFromFirstChangeToEmptyOrClose();
    void keysAreTheComposersOrTheFields_data();
    void keysAreTheComposersOrTheFields();
    void shiftEnterBreaksTheLineWithoutTypingOrClick();
    void theSendSoundFollowsTheText_data();
    void theSendSoundFollowsTheText();
    void anOfflineTextIsQueuedAndItsEchoReplacesIt();
    void aNewTextGoesBehindQueuedOnes();
    void draftsAreSavedAfterAPauseAndRestored();
    void sendingOrLeavingEmptyRemovesTheDraft_data();
    void sendingOrLeavingEmptyRemovesTheDraft();
    void aSignOutLeavesNoDraft();
    void mentionSuggestionsFollowTheQuery_data();
    void mentionSuggestionsFollowTheQuery();
    void aChosenMentionBecomesItsMarkup_data();
    void aChosenMentionBecomesItsMarkup();
    void onlyTheChipsThatFitAreShown();
    void anEditIsSubmittedOrRolledBack_data();
    void anEditIsSubmittedOrRolledBack();
    void aReplySetDuringAnEditSurvivesTheSubmit();

private:
    std::unique_ptr<ChatScreenState> openPage();
    // Waits until the page's load has restored the draft and subscribed.
    void waitStarted(const ChatScreenState &page);
    // The user types `text` as the field's whole content, the caret at its end.
    static void type(ChatComposerState &composer, const QString &text);
    // A composer of a group chat with Anna, Ben and the user, outside any page.
    std::unique_ptr<ChatComposerState> groupComposer(const QString &chatType, QList<ChatMember> members);
    // The first argument of every "message:send" event, in the order sent.
    QJsonArray sends();
    int socketEvents(const QString &event);
    // Null when the page made no timer at once, or when its timer is already gone.
    ManualTimer *draftTimer(const ChatScreenState &page);
    // std::nullopt while no draft is stored for Kalle's chat.
    std::optional<QString> draft();

    ChatRestFixture m_fx;
    std::unique_ptr<SocketDouble> m_sockets;
    std::unique_ptr<ChatScreenFixture> m_services;
    std::unique_ptr<FakeSoundEffects> m_soundEffects;
    std::unique_ptr<ChatSoundService> m_sounds;
    // QPointer, so a timer that is destroyed with its page reads as null instead of dangling.
    std::map<const ChatScreenState *, QPointer<ManualTimer>> m_draftTimers;
    QStringList m_errors;
    QList<ChatMessage> m_shownSent;
};

void TestChatComposer::initTestCase()
{
    // On failure the server's error text becomes the failure message.
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
    m_sockets = std::make_unique<SocketDouble>(m_fx.server);
}

void TestChatComposer::init()
{
    // Recorders are emptied and services rebuilt for each test, so no count carries over from the
    // test before.
    m_fx.reset();
    m_errors.clear();
    m_shownSent.clear();
    m_draftTimers.clear();
    m_services = std::make_unique<ChatScreenFixture>(m_fx);
    m_services->now = UtcTime::now();
    m_soundEffects = std::make_unique<FakeSoundEffects>();
    // No eraserStopTimer is given.
    m_sounds = std::make_unique<ChatSoundService>(ChatSoundService::Options{
        .preferences = &m_fx.preferences, .sounds = m_soundEffects.get(), .eraserStopTimer = {}});
    QVERIFY(m_services->init());
    QVERIFY(m_services->connect());
}

void TestChatComposer::cleanup()
{
    // The sound service goes before the effects it points to, and both go before the services.
    m_sounds.reset();
    m_soundEffects.reset();
    m_services.reset();
}

std::unique_ptr<ChatScreenState> TestChatComposer::openPage()
{
    ChatScreenFixture::Dependencies deps = m_services->dependencies();
    // The page and its timeline share one sound service, so every sound lands in the same log.
    deps.page.sounds = deps.timeline.conversation.sounds = m_sounds.get();
    deps.page.showError = [this](const QString &text) { m_errors.append(text); };
    // Counts the fixture's timers before the page opens, to spot the one timer the page makes.
    const qsizetype timersBefore = m_services->timers.size();
    auto page = ChatScreenFixture::open(ChatScreenState::Inputs{.chatId = kalleChat,
                                                                .title = QStringLiteral("Kalle"),
                                                                .avatarUrl = QStringLiteral("a.png")},
                                        std::move(deps));
    // The composer's draft timer is the one timer the page makes at once.
    if (m_services->timers.size() == timersBefore + 1)
        m_draftTimers[page.get()] = m_services->timers.last();
    return page;
}

void TestChatComposer::waitStarted(const ChatScreenState &page)
{
    // Up to 20 seconds, because the page's first load goes through the server and the cache.
    QTRY_VERIFY_WITH_TIMEOUT(page.typingUsers().isEmpty() && !page.timeline()->loading() &&
                                 page.timeline()->revealPending(),
                             20000);
}

void TestChatComposer::type(ChatComposerState &composer, const QString &text)
{
    // Every position argument is the text's length, so "abc" is reported with positions 3, 3, 3.
    const int end = int(text.size());
    composer.userEdited(text, end, end, end);
}

std::unique_ptr<ChatComposerState> TestChatComposer::groupComposer(const QString &chatType,
                                                                   QList<ChatMember> members)
{
    // The user is Alice. Messages sent from this composer go only into m_shownSent and never reach
    // the socket, but typing signals still go through the chat service below.
    ChatComposerState::Conversation conversation{
        .chatId = kalleChat,
        .chatType = [chatType] { return chatType; },
        .myUserId = [] { return std::optional<QString>(ChatRestFixture::aliceId); },
        .myDisplayName = [] { return QStringLiteral("Alice"); },
        .members = [members] { return members; },
        .send = [this](ChatMessage message) { m_shownSent.append(std::move(message)); },
        .replaceShown = [](ChatMessage) {},
        .deselect = {}};
    auto composer = std::make_unique<ChatComposerState>(
        std::move(conversation),
        ChatComposerState::Dependencies{.chat = *m_services->chat,
                                        .sounds = m_sounds.get(),
                                        .preferences = &m_fx.preferences,
                                        .makeTimer = [] { return std::make_unique<ManualTimer>(); },
                                        .clock = {},
                                        .showError = {}});
    // Wide enough that, outside onlyTheChipsThatFitAreShown, the row's width limits no chips.
    composer->setMentionRowWidth(2000);
    return composer;
}

QJsonArray TestChatComposer::sends()
{
    QJsonArray payloads;
    for (const QJsonValue &event : m_sockets->events(QStringLiteral("message:send")))
        payloads.append(event[QStringLiteral("args")][0]);
    return payloads;
}

int TestChatComposer::socketEvents(const QString &event)
{
    return int(m_sockets->events(event).size());
}

ManualTimer *TestChatComposer::draftTimer(const ChatScreenState &page)
{
    // operator[] inserts a null entry for a page that has none.
    return m_draftTimers[&page];
}

std::optional<QString> TestChatComposer::draft()
{
    return m_fx.preferences.getString(SessionKeys::draftPrefix + kalleChat);
}

void TestChatComposer::enterSendsTheTextWithItsReply_data()
{
    QTest::addColumn<bool>("replying");
    QTest::newRow("plain") << false;
    QTest::newRow("reply") << true;
}

void TestChatComposer::enterSendsTheTextWithItsReply()
{
    QFETCH(bool, replying);
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitStarted(*page);
    ChatComposerState *composer = page->composer();
    if (replying) {
        QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(kallesMessageId));
        composer->setReply(
            page->timeline()->messages().at(idsOf(page->timeline()->messages()).indexOf(kallesMessageId)));
    }
    // The leading blank and the trailing line break are trimmed, so the body sent is "hallo".
    type(*composer, QStringLiteral(" hallo\n"));
    QVERIFY(composer->canSend());
    QVERIFY(composer->keyPressed(Qt::Key_Return, Qt::NoModifier, false, false));

    QTRY_COMPARE(sends().size(), 1);
    const QJsonObject sent = sends().first().toObject();
    const QString localId = sent[QStringLiteral("localId")].toString();
    // The local id must be a random UUID, written without braces.
    QCOMPARE(QUuid::fromString(localId).version(), QUuid::Random);
    QCOMPARE(localId, QUuid::fromString(localId).toString(QUuid::WithoutBraces));
    QCOMPARE(sent[QStringLiteral("chatId")].toString(), kalleChat);
    QCOMPARE(sent[QStringLiteral("body")].toString(), QStringLiteral("hallo"));
    // "replyToId" is left out entirely when there is no reply, not sent empty.
    QCOMPARE(sent.contains(QStringLiteral("replyToId")), replying);
    if (replying)
        QCOMPARE(sent[QStringLiteral("replyToId")].toString(), kallesMessageId);

    // Shown at once as the newest, awaiting its echo.
    const ChatMessage shown = page->timeline()->messages().first();
    QCOMPARE(shown.id, localId);
    QCOMPARE(shown.senderId, ChatRestFixture::aliceId);
    QCOMPARE(shown.replyToId.has_value(), replying);
    // The message is optimistic, waiting for its echo, but not pending, since the socket is
    // connected.
    QVERIFY(page->timeline()->optimisticIds().contains(localId));
    QVERIFY(!page->timeline()->pendingLocalIds().contains(localId));
    // A send empties the field and drops the reply.
    QCOMPARE(composer->text(), QString());
    QVERIFY(!composer->replying());
}

void TestChatComposer::blanksSendNothingButAreTheDraft()
{
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitStarted(*page);
    ChatComposerState *composer = page->composer();
    const qsizetype shown = page->timeline()->messages().size();
    // Only blanks and a line break, so there is nothing to send.
    type(*composer, QStringLiteral("  \n "));
    QVERIFY(!composer->canSend());
    // Enter is still consumed, so the field does not add a line break either.
    QVERIFY(composer->keyPressed(Qt::Key_Enter, Qt::KeypadModifier, false, false));
    // The blanks are saved as the draft unchanged.
    draftTimer(*page)->advance(ChatComposerState::draftDelay);
    QCOMPARE(draft(), std::optional<QString>(QStringLiteral("  \n ")));
    QCOMPARE(page->timeline()->messages().size(), shown);
    // The next text is the first to reach the double.
    type(*composer, QStringLiteral("x"));
    composer->sendMessage();
    QTRY_COMPARE(sends().size(), 1);
    QCOMPARE(sends().first()[QStringLiteral("body")].toString(), QStringLiteral("x"));
}

void TestChatComposer::typingSignalsRunFromFirstChangeToEmptyOrClose()
{
    std::unique_ptr<ChatScreenState> page = openPage();
    waitStarted(*page);
    ChatComposerState *composer = page->composer();
    // Three edits in a row make one run of typing, so only one "typing:start" is sent.
    for (const char *text : {"a", "ab", "abc"})
        type(*composer, text);
    // Emptying the field sends the first "typing:stop", and "x" starts the second run, which the
    // close stops. That gives two of each.
    type(*composer, QString());
    type(*composer, QStringLiteral("x"));
    page->close();
    QTRY_COMPARE(socketEvents(QStringLiteral("typing:stop")), 2);
    QCOMPARE(socketEvents(QStringLiteral("typing:start")), 2);
    const QJsonArray stops = m_sockets->events(QStringLiteral("typing:stop"));
    QCOMPARE(stops.first()[QStringLiteral("args")][0][QStringLiteral("chatId")].toString(), kalleChat);
}

void TestChatComposer::keysAreTheComposersOrTheFields_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("composing");
    QTest::addColumn<bool>("consumed");
    // How many messages reach m_shownSent.
    QTest::addColumn<int>("sent");

    QTest::newRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << false << true << 1;
    QTest::newRow("numpad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << false << true
                                  << 1;
    // Shift+Enter is consumed but sends nothing, because it breaks the line instead.
    QTest::newRow("shift enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false << true
                                 << 0;
    // An auto-repeated Enter and an Enter during input-method composing are left to the field, so
    // nothing is sent.
    QTest::newRow("repeated enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << false << false
                                    << 0;
    QTest::newRow("enter while composing")
        << int(Qt::Key_Return) << int(Qt::NoModifier) << false << true << false << 0;
    QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false << false << false << 0;
}

void TestChatComposer::keysAreTheComposersOrTheFields()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, composing);
    QFETCH(bool, consumed);
    QFETCH(int, sent);
    const std::unique_ptr<ChatComposerState> composer = groupComposer(QStringLiteral("direct"), {});
    type(*composer, QStringLiteral("hallo"));
    QCOMPARE(composer->keyPressed(key, modifiers, autoRepeat, composing), consumed);
    QCOMPARE(m_shownSent.size(), sent);
}

void TestChatComposer::shiftEnterBreaksTheLineWithoutTypingOrClick()
{
    const std::unique_ptr<ChatComposerState> composer = groupComposer(QStringLiteral("direct"), {});
    // A change of the program's: the field was filled before, so no run of typing started.
    composer->startEdit(ChatMessage{.id = ownMessageId, .body = QStringLiteral("ein Wort hier")});
    // Selects "Wort", characters 4 to 8, with the caret at 8.
    composer->selectionMoved(4, 8, 8);
    QSignalSpy replaced(composer.get(), &ChatComposerState::fieldReplaced);
    m_soundEffects->log.clear();
    // The selection is replaced by a line break, giving "ein \n hier", with the caret at 5, just
    // after the break.
    QVERIFY(composer->keyPressed(Qt::Key_Return, Qt::ShiftModifier, false, false));
    QCOMPARE(composer->text(), QStringLiteral("ein \n hier"));
    QCOMPARE(composer->cursorPosition(), 5);
    QCOMPARE(replaced.size(), 1);
    QVERIFY(!composer->typingSent());
    // The program's own change starts no typing and plays no sound.
    QCOMPARE(m_soundEffects->log, QStringList());
    // The field repeating the program's text is no change of the user's either.
    composer->userEdited(composer->text(), 5, 5, 5);
    QVERIFY(!composer->typingSent());
}

void TestChatComposer::theSendSoundFollowsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipFolder");
    // A text of question marks takes its clip from one folder, any other text from the typing
    // folder.
    QTest::newRow("question marks") << QStringLiteral("???") << QStringLiteral("assets/audio/fragezeichen/");
    QTest::newRow("a question") << QStringLiteral("Was?") << QStringLiteral("assets/audio/typing/");
}

void TestChatComposer::theSendSoundFollowsTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, clipFolder);
    const std::unique_ptr<ChatComposerState> composer = groupComposer(QStringLiteral("direct"), {});
    type(*composer, text);
    m_soundEffects->log.clear();
    composer->sendMessage();
    QTRY_COMPARE(m_soundEffects->calls(QStringLiteral("play")).size(), 1);
    const QStringList loads = m_soundEffects->calls(QStringLiteral("load"));
    QCOMPARE(loads.size(), 1);
    // From the load log entry's third space-separated field on, which must start with the clip
    // folder.
    QVERIFY2(loads.first().section(u' ', 2).startsWith(clipFolder), qPrintable(loads.first()));
}

void TestChatComposer::anOfflineTextIsQueuedAndItsEchoReplacesIt()
{
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitStarted(*page);
    // Without a socket the message is queued as pending instead of sent.
    m_services->chat->disconnectSocket();
    type(*page->composer(), QStringLiteral("offline"));
    page->composer()->sendMessage();
    const QString localId = page->timeline()->messages().first().id;
    QVERIFY(page->timeline()->pendingLocalIds().contains(localId));
    QCOMPARE(page->timeline()->messages().first().body, QStringLiteral("offline"));

    m_services->chat->reconnect();
    // Reconnecting drains the queue, sending the message under the same local id.
    QTRY_COMPARE(sends().size(), 1);
    QCOMPARE(sends().first()[QStringLiteral("localId")].toString(), localId);
    QTRY_VERIFY(!page->timeline()->pendingLocalIds().contains(localId));

    const qsizetype shown = page->timeline()->messages().size();
    // The server's echo carries the local id. The push's result must be above zero.
    QVERIFY(m_sockets->push({.event = QStringLiteral("message:new"),
                             .args = QJsonArray{QJsonObject{
                                 {QStringLiteral("id"), QStringLiteral("srv-offline")},
                                 {QStringLiteral("chatId"), kalleChat},
                                 {QStringLiteral("senderId"), ChatRestFixture::aliceId},
                                 {QStringLiteral("body"), QStringLiteral("offline")},
                                 {QStringLiteral("localId"), localId},
                                 {QStringLiteral("createdAt"), QStringLiteral("2031-01-01T00:00:00Z")}}}}) >
            0);
    // The echo takes the local message's place, so the count stays the same and the local id is
    // gone.
    QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(QStringLiteral("srv-offline")));
    QVERIFY(!idsOf(page->timeline()->messages()).contains(localId));
    QCOMPARE(page->timeline()->messages().size(), shown);
    QVERIFY(!page->timeline()->optimisticIds().contains(localId));
}

void TestChatComposer::aNewTextGoesBehindQueuedOnes()
{
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitStarted(*page);
    m_services->chat->disconnectSocket();
    for (const char *text : {"eins", "zwei"}) {
        type(*page->composer(), text);
        page->composer()->sendMessage();
    }
    m_services->chat->reconnect();
    // The queued pair may still be draining when "drei" is sent.
    QTRY_VERIFY(m_services->chat->isConnected());
    // Sent while the queue may still drain: it must not overtake the queued ones.
    type(*page->composer(), QStringLiteral("drei"));
    page->composer()->sendMessage();
    QTRY_COMPARE(sends().size(), 3);
    QStringList bodies;
    for (const QJsonValue &sent : sends())
        bodies.append(sent[QStringLiteral("body")].toString());
    // The queued messages go out first, in the order they were written.
    QCOMPARE(bodies, (QStringList{"eins", "zwei", "drei"}));
}

void TestChatComposer::draftsAreSavedAfterAPauseAndRestored()
{
    {
        const std::unique_ptr<ChatScreenState> page = openPage();
        waitStarted(*page);
        type(*page->composer(), QStringLiteral("abc"));
        // After 599 ms there is still no draft, and 101 ms more, 700 ms in all, saves it.
        draftTimer(*page)->advance(std::chrono::milliseconds(599));
        QCOMPARE(draft(), std::nullopt);
        draftTimer(*page)->advance(std::chrono::milliseconds(101));
        QCOMPARE(draft(), std::optional<QString>(QStringLiteral("abc")));
    }
    m_fx.preferences.setString(SessionKeys::draftPrefix + kalleChat, QStringLiteral("weiter so"));
    // The cache cannot answer before the spy listens.
    HeldDatabaseWorker worker;
    const std::unique_ptr<ChatScreenState> page = openPage();
    // The spy must listen before the worker is released, because the restore fires fieldReplaced.
    QSignalSpy replaced(page->composer(), &ChatComposerState::fieldReplaced);
    worker.release();
    waitStarted(*page);
    QCOMPARE(replaced.size(), 1);
    QCOMPARE(page->composer()->text(), QStringLiteral("weiter so"));
    // The caret is restored to the end of "weiter so", 9 characters.
    QCOMPARE(page->composer()->cursorPosition(), 9);
    // The restore itself saves nothing and sends no typing signal.
    QVERIFY(!draftTimer(*page)->isActive());
    QVERIFY(!page->composer()->typingSent());
    // A caret move is a change too.
    page->composer()->selectionMoved(2, 2, 2);
    QVERIFY(draftTimer(*page)->isActive());
}

void TestChatComposer::sendingOrLeavingEmptyRemovesTheDraft_data()
{
    QTest::addColumn<bool>("send");
    QTest::newRow("send") << true;
    QTest::newRow("leave empty") << false;
}

void TestChatComposer::sendingOrLeavingEmptyRemovesTheDraft()
{
    QFETCH(bool, send);
    // An old draft that the page restores on opening.
    m_fx.preferences.setString(SessionKeys::draftPrefix + kalleChat, QStringLiteral("alt"));
    std::unique_ptr<ChatScreenState> page = openPage();
    waitStarted(*page);
    QCOMPARE(page->composer()->text(), QStringLiteral("alt"));
    if (send) {
        page->composer()->sendMessage();
        // The clearing's own save is cancelled with it.
        QVERIFY(!draftTimer(*page)->isActive());
    } else {
        // Emptying the field only starts a pending save, so the old draft is still stored below.
        type(*page->composer(), QString());
    }
    QVERIFY(send || draft());
    // Closing the page removes the draft in both cases.
    page.reset();
    QCOMPARE(draft(), std::nullopt);
}

void TestChatComposer::aSignOutLeavesNoDraft()
{
    std::unique_ptr<ChatScreenState> page = openPage();
    waitStarted(*page);
    type(*page->composer(), QStringLiteral("geheim"));
    // Sign-out: the session ends and its drafts are removed while the page is still open.
    m_services->chat->clearSession();
    // The session's keys are cleared in the preferences too, while the page still holds "geheim".
    SessionKeys::clearSession(m_fx.preferences);
    // The save that was already pending fires after sign-out and must not write the draft back.
    draftTimer(*page)->advance(ChatComposerState::draftDelay);
    page.reset();
    QCOMPARE(m_fx.preferences.keysWithPrefix(SessionKeys::draftPrefix), QStringList());
}

void TestChatComposer::mentionSuggestionsFollowTheQuery_data()
{
    QTest::addColumn<QString>("chatType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chips");

    // Alice is the user, so she is never suggested. "e" matches inside "Ben" but not "Anna".
    QTest::newRow("@ shows everybody but the user") << "group"
                                                    << "hi @" << QStringList{"Anna", "Ben"};
    QTest::newRow("letters in any case") << "event"
                                         << "@aN" << QStringList{"Anna"};
    QTest::newRow("inside a name") << "group"
                                   << "@e" << QStringList{"Ben"};
    // A blank after the query, text already in "@[…|id" markup, or no "@" at all gives no chips,
    // and a direct chat never does.
    QTest::newRow("a blank ends the query") << "group"
                                            << "@an " << QStringList{};
    QTest::newRow("markup is no query") << "group"
                                        << "@[Anna|u1" << QStringList{};
    QTest::newRow("no @") << "group"
                          << "an" << QStringList{};
    QTest::newRow("direct chat") << "direct"
                                 << "@" << QStringList{};
}

void TestChatComposer::mentionSuggestionsFollowTheQuery()
{
    QFETCH(QString, chatType);
    QFETCH(QString, text);
    QFETCH(QStringList, chips);
    const std::unique_ptr<ChatComposerState> composer = groupComposer(
        chatType, {member("u1", "Anna"), member(ChatRestFixture::aliceId, "Alice"), member("u2", "Ben")});
    type(*composer, text);
    QCOMPARE(namesOf(composer->mentionChips()), chips);
    // Emptying the field clears the chips.
    type(*composer, QString());
    QCOMPARE(composer->mentionChips(), QVariantList());
}

void TestChatComposer::aChosenMentionBecomesItsMarkup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("markup");
    // The markup is "@[name|id]" followed by a blank. A "|" or "]" in the name becomes a blank, so
    // it cannot end the markup early.
    QTest::newRow("plain name") << "Anna"
                                << "@[Anna|u1] ";
    QTest::newRow("name with bar") << "A|B"
                                   << "@[A B|u1] ";
    QTest::newRow("name with bracket") << "A]B"
                                       << "@[A B|u1] ";
}

void TestChatComposer::aChosenMentionBecomesItsMarkup()
{
    QFETCH(QString, name);
    QFETCH(QString, markup);
    const std::unique_ptr<ChatComposerState> composer =
        groupComposer(QStringLiteral("group"), {member("u1", name), member("u2", "Ben")});
    type(*composer, QStringLiteral("Hi @"));
    // The caret after "@" and the name's first letter, the rest of the text behind it.
    composer->userEdited(QStringLiteral("Hi @") + name.left(1) + QStringLiteral("! bis dann"), 5, 5, 5);
    QCOMPARE(namesOf(composer->mentionChips()), QStringList{name});
    m_soundEffects->log.clear();
    composer->chooseMention(0);
    QCOMPARE(composer->text(), QStringLiteral("Hi ") + markup + QStringLiteral("! bis dann"));
    // The caret lands after the markup's trailing blank, for "Anna" at 3 + 11 = 14.
    QCOMPARE(composer->cursorPosition(), 3 + markup.size());
    QCOMPARE(composer->mentionChips(), QVariantList());
    // Choosing a mention plays no sound.
    QCOMPARE(m_soundEffects->log, QStringList());
    type(*composer, composer->text() + QStringLiteral("!"));
    // One run of typing for all of it.
    QTRY_COMPARE(socketEvents(QStringLiteral("typing:start")), 1);
}

void TestChatComposer::onlyTheChipsThatFitAreShown()
{
    QList<ChatMember> members;
    for (int n = 0; n < 10; ++n)
        members.append(
            member(QStringLiteral("u%1").arg(n), QStringLiteral("Sehr langer Name %1").arg(n), n == 1));
    // 18 characters: 189 each, 14 more online, 8 before every chip but the first; the row's
    // insets take 24.
    QCOMPARE(ComposerMentions::chipsThatFit(members, 400), 1);
    // Only the second member is online, so the second chip is 189 + 14 = 203 wide. 24 + 189 + 8 +
    // 203 = 424 fits two chips, and one less fits one.
    QCOMPARE(ComposerMentions::chipsThatFit(members, 24 + 189 + 8 + 189 + 14), 2);
    QCOMPARE(ComposerMentions::chipsThatFit(members, 24 + 189 + 8 + 189 + 13), 1);
    // 200 is below the first chip's 24 + 189 = 213.
    QCOMPARE(ComposerMentions::chipsThatFit(members, 200), 0);

    const std::unique_ptr<ChatComposerState> composer = groupComposer(QStringLiteral("group"), members);
    // At 800, 24 + 189 + 8 + 203 + 8 + 189 = 621 fits three chips, while a fourth would need 197
    // more, 818 in all.
    composer->setMentionRowWidth(800);
    type(*composer, QStringLiteral("@"));
    // Ten members match, but the suggestions stop at mentionLimit.
    QCOMPARE(composer->mentionSuggestions().size(), ChatComposerState::mentionLimit);
    QCOMPARE(namesOf(composer->mentionChips()),
             (QStringList{"Sehr langer Name 0", "Sehr langer Name 1", "Sehr langer Name 2"}));
}

void TestChatComposer::anEditIsSubmittedOrRolledBack_data()
{
    QTest::addColumn<QString>("messageId");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("own message") << ownMessageId << true;
    // The server refuses the edit of Kalle's message.
    QTest::newRow("refused") << kallesMessageId << false;
}

void TestChatComposer::anEditIsSubmittedOrRolledBack()
{
    QFETCH(QString, messageId);
    QFETCH(bool, accepted);
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitStarted(*page);
    QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(messageId));
    const ChatMessage original =
        page->timeline()->messages().at(idsOf(page->timeline()->messages()).indexOf(messageId));
    ChatComposerState *composer = page->composer();
    // The field takes the message's body, with the caret at its end.
    composer->startEdit(original);
    QCOMPARE(composer->text(), original.body);
    QCOMPARE(composer->cursorPosition(), original.body.size());
    QCOMPARE(composer->editBody(), original.body);
    type(*composer, QStringLiteral("neu"));
    composer->sendMessage();
    // The submit ends the edit and shows the new body at once, before the server answers.
    QVERIFY(!composer->editing());
    QCOMPARE(composer->text(), QString());
    QCOMPARE(page->timeline()->messages().at(idsOf(page->timeline()->messages()).indexOf(messageId)).body,
             QStringLiteral("neu"));

    const QString path = QStringLiteral("/api/chats/%1/messages/%2").arg(kalleChat, messageId);
    // Edits go as a PATCH to the message's path, not over the socket.
    QTRY_COMPARE(m_fx.server.requests(path).size(), 1);
    const QJsonObject request = m_fx.server.requests(path).first().toObject();
    QCOMPARE(request[QStringLiteral("method")].toString(), QStringLiteral("PATCH"));
    QCOMPARE(request[QStringLiteral("body")].toObject(),
             (QJsonObject{{QStringLiteral("body"), QStringLiteral("neu")}}));
    if (accepted) {
        // Once accepted, the cached row's first column holds the new body.
        QCOMPARE(m_services->cachedRows(kalleChat).value(messageId).value(0), QStringLiteral("neu"));
        QCOMPARE(m_errors, QStringList());
        return;
    }
    // A refused edit reports an error and rolls the shown message back to the original.
    QTRY_COMPARE(m_errors, QStringList{QStringLiteral("Bearbeiten fehlgeschlagen")});
    QCOMPARE(page->timeline()->messages().at(idsOf(page->timeline()->messages()).indexOf(messageId)),
             original);
    // The cached row is left as it was.
    QCOMPARE(m_services->cachedRows(kalleChat).value(messageId),
             (QStringList{original.body, QStringLiteral("<null>"), QStringLiteral("<null>")}));
}

void TestChatComposer::aReplySetDuringAnEditSurvivesTheSubmit()
{
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitStarted(*page);
    QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(kallesMessageId));
    const auto find = [&page](const QString &id) {
        return page->timeline()->messages().at(idsOf(page->timeline()->messages()).indexOf(id));
    };
    ChatComposerState *composer = page->composer();
    composer->setReply(find(kallesMessageId));
    // Starting an edit drops the earlier reply.
    composer->startEdit(find(ownMessageId));
    QVERIFY(!composer->replying());
    composer->setReply(find(kallesMessageId));
    type(*composer, QStringLiteral("geändert"));
    // The edit's submit keeps a reply set during the edit, for the next message.
    composer->sendMessage();
    QVERIFY(composer->replying());
    QCOMPARE(composer->replySenderName(), find(kallesMessageId).senderName);
    type(*composer, QStringLiteral("Antwort"));
    composer->sendMessage();
    // That next message is sent as a reply, and the reply is cleared after it.
    QVERIFY(!composer->replying());
    // The edit went out as a PATCH, so the only "message:send" is the reply.
    QTRY_COMPARE(sends().size(), 1);
    QCOMPARE(sends().first()[QStringLiteral("replyToId")].toString(), kallesMessageId);
}

// No GUI is needed, since only composer and page states are tested.
QTEST_GUILESS_MAIN(TestChatComposer)
#include "tst_chat_composer.moc"
