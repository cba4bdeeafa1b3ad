#include "app/desktop_shell_state.h"
#include "app/shell_chat_state.h"
#include "chat_rest_fixture.h"
#include "chat_room_descriptions.h"
#include "platform/session_keys.h"
#include "root_view_fixture.h"
#include "socket_double.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QStringList cardLines(const QVariantList &cards)
{
    QStringList lines;
    for (const QVariant &card : cards) {
        const QVariantMap map = card.toMap();
        lines.append(QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(map.value("chatId").toString(), map.value("title").toString())
                         .arg(map.value("participantCount").toInt())
                         .arg(map.value("subtitle").toString())
                         .arg(map.value("joinable").toBool()));
    }
    return lines;
}

} // namespace

// The shell's chat figures: badges from the room list, the connection flag, and the running calls
// the right panel shows, against the test double.
class TestShellChat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText())); }
    void init() { m_fx.reset(); }

    void badges_data();
    void badges();
    void ownNameIsTheShells();
    void connectionFollowsTheService();
    void runningCallsFromTheServer();
    void roomTitles_data();
    void roomTitles();
    void activeChatCard();
    void joinHandsTheOpener();

private:
    std::unique_ptr<ChatService> signedInService();

    ChatRestFixture m_fx;
};

std::unique_ptr<ChatService> TestShellChat::signedInService()
{
    std::unique_ptr<ChatService> service = m_fx.makeService();
    if (!m_fx.signIn(*service, ChatRestFixture::aliceToken, ChatRestFixture::aliceId))
        return nullptr;
    return service;
}

void TestShellChat::badges_data()
{
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QString>("ownName");
    QTest::addColumn<QList<int>>("totals");
    QTest::addColumn<QStringList>("texts");

    const QString alice = ChatRestFixture::aliceId;
    QTest::newRow("direct, group mentioning all, event read")
        << QStringList{"d:direct:3:hi", "g:group:2:Hallo @ALLE", "e:event:0:@alle"} << ""
        << QList<int>{3, 2, 2} << QStringList{"3", "2"};
    QTest::newRow("99 and 100") << QStringList{"d:direct:99:", "g:group:100:"} << "" << QList<int>{99, 100, 0}
                                << QStringList{"99", "99+"};
    QTest::newRow("150") << QStringList{"d:direct:150:", "e:event:1:x"} << "" << QList<int>{150, 1, 0}
                         << QStringList{"99+", "1"};
    QTest::newRow("no stored name") << QStringList{"g:group:4:@someone da?"} << "" << QList<int>{0, 4, 0}
                                    << QStringList{"0", "4"};
    QTest::newRow("plain name, any case")
        << QStringList{"g:group:4:Hey @AnnA!"} << "anna" << QList<int>{0, 4, 4} << QStringList{"0", "4"};
    QTest::newRow("substring counts")
        << QStringList{"g:group:5:@allen zusammen"} << "" << QList<int>{0, 5, 5} << QStringList{"0", "5"};
    QTest::newRow("picker markup with name")
        << QStringList{"g:group:2:Hi @[Anna|u1] !", "x:group:1:@[Anna Lena|u9]"} << "anna"
        << QList<int>{0, 3, 2} << QStringList{"0", "3"};
    QTest::newRow("picker markup with own id")
        << QStringList{"g:group:6:Hi @[Alice B.|" + alice.toUpper() + "]"} << "" << QList<int>{0, 6, 6}
        << QStringList{"0", "6"};
    QTest::newRow("someone else's markup")
        << QStringList{"g:group:6:Hi @[Bert|u2]"} << "anna" << QList<int>{0, 6, 0} << QStringList{"0", "6"};
    QTest::newRow("nothing unread") << QStringList{"g:group:0:@alle"} << "anna" << QList<int>{0, 0, 0}
                                    << QStringList{"0", "0"};
}

void TestShellChat::badges()
{
    QFETCH(QStringList, rooms);
    QFETCH(QString, ownName);
    QFETCH(QList<int>, totals);
    QFETCH(QStringList, texts);

    std::unique_ptr<ChatService> service = signedInService();
    QVERIFY(service);
    ShellChatState state({.chat = *service, .ownName = [ownName] { return ownName; }});
    emit service->onRooms(roomsFromDescriptions(rooms));
    QCOMPARE((QList<int>{state.directUnread(), state.otherUnread(), state.mentionCount()}), totals);
    QCOMPARE((QStringList{state.directUnreadText(), state.otherUnreadText()}), texts);
}

void TestShellChat::ownNameIsTheShells()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.preferences.setString(SessionKeys::beerDisplayName, QStringLiteral("  Anna "));
    fixture.router.go(QStringLiteral("/"));
    DesktopShellState *shell = fixture.root->shell();
    QVERIFY(shell);
    const QList<ChatRoom> rooms = roomsFromDescriptions({"g:group:3:Moin @anna"});

    // Before the first frame the name is not read yet.
    emit fixture.chat.onRooms(rooms);
    QCOMPARE(shell->chats()->mentionCount(), 0);
    shell->afterFirstFrame();
    emit fixture.chat.onRooms(rooms);
    QCOMPARE(shell->chats()->mentionCount(), 3);
}

void TestShellChat::connectionFollowsTheService()
{
    std::unique_ptr<ChatService> service = signedInService();
    QVERIFY(service);
    QTRY_VERIFY(service->isConnected());
    ShellChatState connectedAtStart({.chat = *service, .ownName = {}});
    QVERIFY(connectedAtStart.connected());

    service->disconnectSocket();
    QTRY_VERIFY(!connectedAtStart.connected());
    ShellChatState disconnectedAtStart({.chat = *service, .ownName = {}});
    QVERIFY(!disconnectedAtStart.connected());
    service->reconnect();
    QTRY_VERIFY(disconnectedAtStart.connected());
}

void TestShellChat::runningCallsFromTheServer()
{
    std::unique_ptr<ChatService> service = signedInService();
    QVERIFY(service);
    QTRY_VERIFY(service->isConnected());
    ShellChatState state({.chat = *service, .ownName = {}});
    m_fx.server.control("POST", QStringLiteral("/__test/voice/participants"),
                        QJsonObject{{"chatId", "chat-global"},
                                    {"participants", QJsonArray{callParticipant("k", "Kalle"),
                                                                callParticipant("j", "Jule")}}});
    m_fx.server.control(
        "POST", QStringLiteral("/__test/voice/participants"),
        QJsonObject{
            {"chatId", "chat-oi"},
            {"participants", QJsonArray{callParticipant("b", ""), callParticipant("x", "  "),
                                        callParticipant("k", "Kalle"), callParticipant("j", "Jule"),
                                        callParticipant("a", "Alice"), callParticipant("z", "Zoe")}}});

    // The room list asks for every room's call; the answers fill the cards.
    QVERIFY(QCoro::waitFor(service->fetchChats()).size() > 2);
    QTRY_COMPARE(cardLines(state.runningCalls()), (QStringList{"chat-oi|Oi! Ruhrpott|6|Kalle, Jule, Alice|1",
                                                               "chat-global|Punk-Kneipe|2|Kalle, Jule|1"}));
    QStringList asked;
    for (const QJsonValue &event :
         SocketDouble(m_fx.server).events(QStringLiteral("voice:participants:refresh")))
        asked.append(event[QStringLiteral("args")][0][QStringLiteral("chatId")].toString());
    QStringList listed;
    for (const ChatRoom &room : service->rooms())
        listed.append(room.id);
    QCOMPARE(asked, listed);

    // A list without a chat removes its card.
    QList<ChatRoom> withoutOi = service->rooms();
    withoutOi.removeIf([](const ChatRoom &room) { return room.id == QLatin1StringView("chat-oi"); });
    emit service->onRooms(withoutOi);
    QCOMPARE(cardLines(state.runningCalls()), QStringList{"chat-global|Punk-Kneipe|2|Kalle, Jule|1"});

    // An empty participant list ends the call.
    m_fx.server.control("POST", QStringLiteral("/__test/voice/participants"),
                        QJsonObject{{"chatId", "chat-global"}, {"participants", QJsonArray{}}});
    service->requestVoiceParticipants(QStringLiteral("chat-global"));
    QTRY_COMPARE(state.runningCalls(), QVariantList());
}

void TestShellChat::roomTitles_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");

    QTest::newRow("named") << "group"
                           << "  Oi!  "
                           << "Oi!";
    QTest::newRow("event") << "event"
                           << " "
                           << "Event-Chat";
    QTest::newRow("group") << "group"
                           << ""
                           << "Gruppenchat";
    QTest::newRow("direct") << "direct"
                            << ""
                            << "Direktchat";
    QTest::newRow("other") << "foo"
                           << ""
                           << "Direktchat";
}

void TestShellChat::roomTitles()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, title);

    ChatRoom room;
    room.id = QStringLiteral("c");
    room.type = type;
    room.name = name;
    QCOMPARE(ShellChatState::roomTitle(room), title);
}

void TestShellChat::activeChatCard()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/chat/a%2Fb/detail"));
    ShellChatState *chats = fixture.root->shell()->chats();
    QList<ChatRoom> rooms = roomsFromDescriptions({"a/b:group:0:", "c:direct:0:"});
    rooms[0].name = QStringLiteral("Oi!");
    emit fixture.chat.onRooms(rooms);

    // Without participants the card is shown, not joinable.
    QCOMPARE(cardLines({chats->activeChatCard()}), QStringList{"a/b|Oi!|0|Kein aktives Gespräch|0"});
    VoiceParticipantsEvent call{.chatId = QStringLiteral("a/b"),
                                .participants = {{.identity = "k", .name = "Kalle"}}};
    emit fixture.chat.onVoiceParticipants(call);
    QCOMPARE(cardLines({chats->activeChatCard()}), QStringList{"a/b|Oi!|1|Kalle|1"});

    // A chat that is not among the rooms has no card.
    fixture.router.go(QStringLiteral("/chat/elsewhere"));
    QCOMPARE(chats->activeChatCard(), QVariantMap());
}

void TestShellChat::joinHandsTheOpener()
{
    std::unique_ptr<ChatService> service = signedInService();
    QVERIFY(service);
    QList<CallPageRequest> opened;
    ShellChatState state({.chat = *service,
                          .ownName = {},
                          .openCallPage = [&opened](CallPageRequest request) { opened.append(request); }});
    QList<ChatRoom> rooms = roomsFromDescriptions({"e1:event:0:"});
    rooms[0].avatarUrl = QStringLiteral("/uploads/e1.png");
    emit service->onRooms(rooms);
    VoiceParticipantsEvent call{.chatId = QStringLiteral("e1"),
                                .participants = {{.identity = "k", .name = "Kalle"}}};
    emit service->onVoiceParticipants(call);

    state.join(QStringLiteral("e1"));
    state.join(QStringLiteral("unknown"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).chatId, QStringLiteral("e1"));
    QCOMPARE(opened.at(0).title, QStringLiteral("Event-Chat"));
    QCOMPARE(opened.at(0).avatarUrl, std::optional<QString>(QStringLiteral("/uploads/e1.png")));
    QCOMPARE(opened.at(0).chatType, std::optional<QString>(QStringLiteral("event")));
    QVERIFY(opened.at(0).members.isEmpty());
}

QTEST_MAIN(TestShellChat)
#include "tst_shell_chat.moc"
