/*
 * Tests ChannelBrowserPanelState against ChatRestFixture's test server. It covers loading the
 * public-channel tree one level at a time, entering and climbing levels, dropping late answers,
 * the joined and discover filters with a text query, opening channels, and joining and leaving
 * with the snack bar and dialog messages those produce. init() signs Alice in, fetches her rooms
 * into m_rooms and opens a fresh message cache in a temporary directory. makeBrowser() wires the
 * browser to these services and records opened chats in m_opened. cleanup() frees the list store
 * first, then the chat service and cache, and waits for the shared database worker.
 */
#include "chat_rest_fixture.h"
#include "navigation/dialog_host.h"
#include "navigation/snack_bar_host.h"
#include "screens/chat/channel_browser_panel.h"
#include "services/chat/chat_list_store.h"
#include "services/store/database/database_worker.h"
#include "services/store/message_cache_service.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads one role for every row as strings, in row order; a bool role reads as "true" or "false".
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row, 0), role).toString());
    return values;
}

// The QPointer makes a callback that outlives the chat service do nothing instead of calling into
// a deleted object.
QCoro::Task<> refetchRooms(QPointer<ChatService> chat)
{
    if (chat)
        co_await chat->fetchChats();
}

// member_count is always 3; joined and child_count default to not joined and no sub-channels.
QJsonObject channelJson(const QString &id, const QString &name, bool joined = false, int children = 0)
{
    return {{"id", id},         {"name", name},      {"avatar_url", QJsonValue::Null},
            {"joined", joined}, {"member_count", 3}, {"child_count", children}};
}

} // namespace

// The channel browser against the test double: the tree, the filters, joining and leaving.
class TestChannelBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText())); }
    void init();
    void cleanup();

    void topLevelRows();
    void enteringAndClimbing();
    void aLateAnswerForALevelLeftBehindIsDropped();
    void filters_data();
    void filters();
    void openUsesTheOwnRoom();
    void failedJoinSaysSoAndRefetches();
    void twoJoinsKeepBothSpinners();
    void leave_data();
    void leave();

private:
    std::unique_ptr<ChannelBrowserPanelState> makeBrowser();
    int requestCount(const QString &path) { return int(m_fx.server.requests(path).size()); }
    bool busy(ChannelBrowserPanelState &browser, const QString &channelId);

    ChatRestFixture m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ChatService> m_chat;
    std::unique_ptr<MessageCacheService> m_cache;
    std::unique_ptr<ChatListStore> m_chatList;
    DialogHost m_dialogs;
    SnackBarHost m_snackBars;
    QList<ChatRoom> m_rooms;
    QList<OpenChatArgs> m_opened;
};

// Each test gets a new temporary directory, chat service, cache and list store, and Alice's rooms
// as the server reports them.
void TestChannelBrowser::init()
{
    m_fx.reset();
    m_opened.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_chat = m_fx.makeService();
    m_cache = std::make_unique<MessageCacheService>(m_dir->filePath(QStringLiteral("cache.db")),
                                                    DatabaseWorker::instance());
    // The cache must be initialised before ChatListStore is given it.
    QVERIFY(QCoro::waitFor(m_cache->init()));
    m_chatList =
        std::make_unique<ChatListStore>(ChatListStore::Dependencies{.chat = *m_chat, .cache = *m_cache});
    QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    m_rooms = QCoro::waitFor(m_chat->fetchChats());
    QVERIFY(!m_rooms.isEmpty());
    // The snack bar host is kept across tests, so messages left over are dismissed and cannot
    // satisfy a later text check.
    while (m_snackBars.visible())
        m_snackBars.dismiss();
}

// ChatListStore holds references to the chat service and the cache, so it is destroyed before
// them.
void TestChannelBrowser::cleanup()
{
    m_chatList.reset();
    m_chat.reset();
    m_cache.reset();
    // Waits until the shared worker has no queued work, before the next init() gives it a new
    // cache in a new directory.
    DatabaseWorker::instance().waitForIdle();
}

// findRoom searches the rooms fetched in init(), onChatsChanged refetches them through a guarded
// pointer, and onOpenChat records each open request for the test to check.
std::unique_ptr<ChannelBrowserPanelState> TestChannelBrowser::makeBrowser()
{
    QPointer<ChatService> chat(m_chat.get());
    return std::make_unique<ChannelBrowserPanelState>(ChannelBrowserPanelState::Dependencies{
        .chat = *m_chat,
        .chatList = *m_chatList,
        .dialogs = m_dialogs,
        .snackBars = m_snackBars,
        .findRoom = [this](const QString &chatId) -> std::optional<ChatRoom> {
            for (const ChatRoom &room : std::as_const(m_rooms)) {
                if (room.id == chatId)
                    return room;
            }
            return std::nullopt;
        },
        .onChatsChanged = [chat] { return refetchRooms(chat); },
        .onOpenChat = [this](const OpenChatArgs &args) { m_opened.append(args); },
    });
}

// Finds the row by channel id; an id not shown gives false rather than an invalid row.
bool TestChannelBrowser::busy(ChannelBrowserPanelState &browser, const QString &channelId)
{
    const PublicChannelListModel &rows = *browser.channels();
    const int row = int(column(rows, PublicChannelListModel::IdRole).indexOf(channelId));
    return row >= 0 && rows.data(rows.index(row), PublicChannelListModel::BusyRole).toBool();
}

// With no scripted answer the server returns its default channels, chat-global and chat-oi.
void TestChannelBrowser::topLevelRows()
{
    const auto browser = makeBrowser();
    QAbstractItemModelTester tester(browser->channels());
    // Loading starts as soon as the browser is built, before the event loop runs.
    QVERIFY(browser->loading());
    QTRY_VERIFY(!browser->loading());
    const PublicChannelListModel &rows = *browser->channels();
    QCOMPARE(column(rows, PublicChannelListModel::IdRole), (QStringList{"chat-global", "chat-oi"}));
    QCOMPARE(column(rows, PublicChannelListModel::SubtitleRole),
             (QStringList{"4 Mitglieder · Beigetreten", "3 Mitglieder · 1 Unterkanäle · Beigetreten"}));
    // Only chat-oi has sub-channels, so only it can be entered.
    QCOMPARE(column(rows, PublicChannelListModel::CanEnterRole), (QStringList{"false", "true"}));
    // The first load is the top level, sent without query parameters.
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/public-channels")).first()[QStringLiteral("query")],
             QJsonValue(QJsonObject()));
}

void TestChannelBrowser::enteringAndClimbing()
{
    const auto browser = makeBrowser();
    QTRY_VERIFY(!browser->loading());
    browser->enter(QStringLiteral("chat-global")); // no sub-channels: nothing happens
    QCOMPARE(browser->pathNames(), QStringList());
    browser->enter(QStringLiteral("chat-oi"));
    QCOMPARE(browser->pathNames(), QStringList{"Oi! Ruhrpott"});
    QTRY_VERIFY(!browser->loading());
    QCOMPARE(column(*browser->channels(), PublicChannelListModel::IdRole), QStringList{"chat-oi-dortmund"});
    QCOMPARE(column(*browser->channels(), PublicChannelListModel::SubtitleRole), QStringList{"1 Mitglieder"});
    const QJsonArray loads = m_fx.server.requests(QStringLiteral("/api/public-channels"));
    // Entering a channel loads its children with parentId set to its id.
    QCOMPARE(loads.last()[QStringLiteral("rawQuery")].toString(), QStringLiteral("parentId=chat-oi"));

    // The chip of the current parent loads the same level again; "Zurück" climbs one level.
    browser->goToPathEntry(0);
    // Choosing the chip of the current level keeps the path unchanged.
    QCOMPARE(browser->pathNames(), QStringList{"Oi! Ruhrpott"});
    browser->goBack();
    QCOMPARE(browser->pathNames(), QStringList());
    QTRY_VERIFY(!browser->loading());
    QCOMPARE(column(*browser->channels(), PublicChannelListModel::IdRole),
             (QStringList{"chat-global", "chat-oi"}));
    // Four loads: the top level, chat-oi, the chip reload of chat-oi, and the top level again
    // after goBack.
    QCOMPARE(requestCount(QStringLiteral("/api/public-channels")), 4);
}

// Checks that a held answer for chat-oi, released only after going back, does not replace the
// top-level rows.
void TestChannelBrowser::aLateAnswerForALevelLeftBehindIsDropped()
{
    const auto browser = makeBrowser();
    QTRY_VERIFY(!browser->loading());
    // The next load of the public channel list is held by the server until releaseHeld().
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/public-channels"),
                               .body = QJsonArray{channelJson("late", "Zu spät")},
                               .held = true});
    browser->enter(QStringLiteral("chat-oi"));
    // The second load, for chat-oi, is the held one.
    QTRY_COMPARE(requestCount(QStringLiteral("/api/public-channels")), 2);
    browser->goBack();
    // Going back sends a third load for the top level, which is answered right away.
    QTRY_COMPARE(requestCount(QStringLiteral("/api/public-channels")), 3);
    QTRY_VERIFY(!browser->loading());
    // Waits until the held second request has a status, which shows that its answer went out.
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QTRY_VERIFY(!m_fx.server.requests(QStringLiteral("/api/public-channels"))
                     .at(1)[QStringLiteral("status")]
                     .isNull());
    QCoro::waitFor(m_chat->fetchChats()); // one more round trip after the late answer
    // The path and rows must still be those of the top level, not the late "late" row.
    QCOMPARE(browser->pathNames(), QStringList());
    QCOMPARE(column(*browser->channels(), PublicChannelListModel::IdRole),
             (QStringList{"chat-global", "chat-oi"}));
}

// Each row lists chip taps (each one toggles joined or discover), the query text, the channel ids
// expected and which chip must end up selected.
void TestChannelBrowser::filters_data()
{
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("selected");

    // "own" is not joined by the server's word but is in the user's room list (chat-kalle).
    QTest::newRow("all") << QStringList{} << "" << QStringList{"chat-kalle", "b", "c"} << "alle";
    // Joined keeps b, which the server marks joined, and chat-kalle, which is in the user's own
    // rooms.
    QTest::newRow("joined") << QStringList{"joined"} << "" << QStringList{"chat-kalle", "b"} << "joined";
    // Turning discover on leaves joined off, so only channels the user is not in are shown.
    QTest::newRow("discover") << QStringList{"joined", "discover"} << "" << QStringList{"c"} << "discover";
    // A second tap on joined turns it off again, which selects "alle".
    QTest::newRow("joined off again")
        << QStringList{"joined", "joined"} << "" << QStringList{"chat-kalle", "b", "c"} << "alle";
    // The query is trimmed and matched without regard to case, so " BIER " finds Bier-Runde and
    // Bierkeller.
    QTest::newRow("query") << QStringList{} << " BIER " << QStringList{"b", "c"} << "alle";
    QTest::newRow("query and joined") << QStringList{"joined"} << "bier" << QStringList{"b"} << "joined";
}

// The scripted answer is set before makeBrowser(), so it serves the browser's first load.
void TestChannelBrowser::filters()
{
    QFETCH(QStringList, taps);
    QFETCH(QString, query);
    QFETCH(QStringList, shown);
    QFETCH(QString, selected);
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/public-channels"),
         .body = QJsonArray{channelJson("chat-kalle", "Kalles Ecke"), channelJson("b", "Bier-Runde", true),
                            channelJson("c", "Bierkeller")}});
    const auto browser = makeBrowser();
    QTRY_VERIFY(!browser->loading());
    // Each tap flips the current state of its filter rather than setting it.
    for (const QString &tap : taps) {
        if (tap == QLatin1StringView("joined"))
            browser->setJoinedOnly(!browser->joinedOnly());
        else
            browser->setDiscoverOnly(!browser->discoverOnly());
    }
    browser->setQuery(query);
    QCOMPARE(column(*browser->channels(), PublicChannelListModel::IdRole), shown);
    // Exactly one of the three chips is selected after the taps.
    QCOMPARE(browser->showAll(), selected == QLatin1StringView("alle"));
    QCOMPARE(browser->joinedOnly(), selected == QLatin1StringView("joined"));
    QCOMPARE(browser->discoverOnly(), selected == QLatin1StringView("discover"));
}

// chat-oi is in the user's room list, while x is known only from the public channel list.
void TestChannelBrowser::openUsesTheOwnRoom()
{
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/public-channels"),
         .body = QJsonArray{channelJson("chat-oi", "Alter Name", true), channelJson("x", "Fremd", true)}});
    const auto browser = makeBrowser();
    QTRY_VERIFY(!browser->loading());
    browser->open(QStringLiteral("chat-oi"));
    browser->open(QStringLiteral("x"));
    QCOMPARE(m_opened.size(), 2);
    // For a channel the user has, the title comes from their own room, "Oi! Ruhrpott", not the
    // server's "Alter Name".
    QCOMPARE(m_opened.at(0).title, QStringLiteral("Oi! Ruhrpott"));
    QCOMPARE(m_opened.at(0).chatType, QStringLiteral("group"));
    // For a channel the user does not have, the title comes from the channel row and the avatar
    // URL stays empty because the row's avatar is null.
    QCOMPARE(m_opened.at(1).title, QStringLiteral("Fremd"));
    QCOMPARE(m_opened.at(1).avatarUrl, std::nullopt);
    QCOMPARE(m_opened.at(1).chatType, QStringLiteral("group"));
}

// The join is tried on a sub-channel, after entering chat-oi.
void TestChannelBrowser::failedJoinSaysSoAndRefetches()
{
    const auto browser = makeBrowser();
    QTRY_VERIFY(!browser->loading());
    browser->enter(QStringLiteral("chat-oi"));
    QTRY_VERIFY(!browser->loading());
    const QString dortmund = QStringLiteral("chat-oi-dortmund");
    // The join request to this channel fails with status 500.
    m_fx.server.setNextAnswer({.method = QStringLiteral("POST"),
                               .path = QStringLiteral("/api/chats/chat-oi-dortmund/join"),
                               .status = 500,
                               .body = QJsonObject()});
    const int fetches = requestCount(QStringLiteral("/api/chats"));
    const int loads = requestCount(QStringLiteral("/api/public-channels"));
    browser->join(dortmund);
    // The row turns busy at once, before the request is answered.
    QVERIFY(busy(*browser, dortmund));
    QTRY_COMPARE(m_snackBars.text(), QStringLiteral("Beitritt fehlgeschlagen"));
    QVERIFY(m_snackBars.error());
    QVERIFY(!busy(*browser, dortmund));
    // A failed join refetches the chat list once, through onChatsChanged, but does not reload the
    // current level.
    QCOMPARE(requestCount(QStringLiteral("/api/chats")), fetches + 1);
    QCOMPARE(requestCount(QStringLiteral("/api/public-channels")), loads);
}

// The first join answers at once and the second is held, so both rows are busy for a while and
// then finish separately.
void TestChannelBrowser::twoJoinsKeepBothSpinners()
{
    // The same channel list answers three loads: the first, and one reload after each completed
    // join.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/public-channels"),
                               .body = QJsonArray{channelJson("x1", "Eins"), channelJson("x2", "Zwei")},
                               .times = 3});
    // x1's join is answered at once and x2's is held until releaseHeld().
    for (const auto &[id, held] : {std::pair{"x1", false}, std::pair{"x2", true}})
        m_fx.server.setNextAnswer({.method = QStringLiteral("POST"),
                                   .path = QStringLiteral("/api/chats/%1/join").arg(QLatin1StringView(id)),
                                   .body = QJsonObject(),
                                   .held = held});
    const auto browser = makeBrowser();
    QTRY_VERIFY(!browser->loading());
    browser->join(QStringLiteral("x1"));
    browser->join(QStringLiteral("x2"));
    // The row is already busy, so this tap must send no second join; the count at the end checks
    // that.
    browser->join(QStringLiteral("x1")); // a busy row takes no tap
    QVERIFY(busy(*browser, QStringLiteral("x1")) && busy(*browser, QStringLiteral("x2")));
    // The first join is done and its level reloaded; the second still runs.
    QTRY_VERIFY(requestCount(QStringLiteral("/api/public-channels")) == 2 && !browser->loading());
    QVERIFY(!busy(*browser, QStringLiteral("x1")));
    // Finishing x1's join must not clear x2's busy state.
    QVERIFY(busy(*browser, QStringLiteral("x2")));
    QTRY_COMPARE(requestCount(QStringLiteral("/api/chats/x2/join")), 1);
    // Releases the held join for x2, which leads to the third load.
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QTRY_VERIFY(requestCount(QStringLiteral("/api/public-channels")) == 3 && !browser->loading());
    QVERIFY(!busy(*browser, QStringLiteral("x2")));
    QCOMPARE(requestCount(QStringLiteral("/api/chats/x1/join")), 1);
}

// Each row gives the leave answer's status and body, the snack bar text expected, and whether the
// room and its sync cursor are gone from the cache afterwards.
void TestChannelBrowser::leave_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("purged");

    // "Not a member" counts as already left: the room is removed from the cache and the text is
    // not shown as an error.
    QTest::newRow("not a member") << 400 << QJsonValue(QJsonObject{{"error", "Not a member"}})
                                  << "Du warst bereits nicht mehr in der Gruppe." << true;
    // Other failures show the server's reason trimmed after a fixed prefix, and the cached room
    // and sync cursor stay.
    QTest::newRow("refused") << 500 << QJsonValue(QJsonObject{{"error", " kaputt "}})
                             << "Verlassen fehlgeschlagen: kaputt" << false;
}

// Checks that leaving asks for confirmation and then removes or keeps the cached room and its sync
// cursor as the row expects.
void TestChannelBrowser::leave()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    QFETCH(QString, text);
    QFETCH(bool, purged);
    const QString oi = QStringLiteral("chat-oi");
    // Seeds the cache with Alice's rooms and a sync cursor for chat-oi, so the test can see
    // whether leaving removes them.
    QVERIFY(QCoro::waitFor(m_cache->upsertRooms(m_rooms)));
    QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(oi, QStringLiteral("2030-06-10T16:30:00.000Z"))));
    m_fx.server.setNextAnswer({.method = QStringLiteral("DELETE"),
                               .path = QStringLiteral("/api/chats/chat-oi/leave"),
                               .status = status,
                               .body = body});
    const auto browser = makeBrowser();
    QTRY_VERIFY(!browser->loading());

    browser->confirmLeave(oi);
    QTRY_VERIFY(m_dialogs.open());
    QCOMPARE(m_dialogs.title(), QStringLiteral("Gruppe verlassen?"));
    QCOMPARE(m_dialogs.text(),
             QStringLiteral("Du verlässt Oi! Ruhrpott und siehst keine neuen Nachrichten mehr."));
    QCOMPARE(m_dialogs.confirmLabel(), QStringLiteral("Verlassen"));
    QVERIFY(m_dialogs.destructive());
    // Confirms the dialog, which sends the leave request.
    m_dialogs.answer(m_dialogs.currentId(), true);
    QTRY_COMPARE(m_snackBars.text(), text);
    // The snack bar is an error exactly when the room was not removed.
    QCOMPARE(m_snackBars.error(), !purged);

    const ApiResult<QList<ChatRoom>> cached = QCoro::waitFor(m_cache->getRooms());
    bool stillCached = false;
    // Becomes true if any cached room has chat-oi's id.
    for (const ChatRoom &room : cached.value())
        stillCached = stillCached || room.id == oi;
    QCOMPARE(stillCached, !purged);
    // The sync cursor must be gone exactly when the room was removed.
    const ApiResult<std::optional<QString>> cursor = QCoro::waitFor(m_cache->getSyncCursor(oi));
    QCOMPARE(cursor.value().has_value(), !purged);
}

QTEST_MAIN(TestChannelBrowser)
#include "tst_channel_browser.moc"
