/*
 * Drives the chat list page in a real QQuickView against the REST test double of ChatRestFixture
 * and checks what the user sees: row contents, the empty state, search, selection, the channel
 * browser and the new-group sheet. init builds the service stack per case, start makes the server
 * answer with a room list, builds ChatListScreenState with a fixed clock and manual timers, shows
 * it inside panelView, and waits until the rows are loaded. Items are found by objectName and read
 * through their QML properties; shown keeps visible ones in screen order. cleanup fails the case
 * on any QML warning and then destroys everything in reverse order of dependency.
 */
#include "app/desktop_shell_state.h"
#include "chat_rest_fixture.h"
#include "fake_window_control.h"
#include "manual_timer.h"
#include "markup_probe.h"
#include "navigation/chat_split_context.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "screens/chat/chat_list_screen.h"
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/store/database/database_worker.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "theme/app_theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

// The panel around the list, as wide as the shell's left panel.
const QByteArray panelView = R"(
import QtQuick
import Lumtra

Item {
    id: root

    required property ChatListScreenState page

    ChatListScreen {
        anchors.fill: parent
        state: root.page
    }
}
)";

// 20:00 in Berlin.
const QDateTime now = QDateTime::fromString(QStringLiteral("2030-06-10T18:00:00Z"), Qt::ISODate);

// Builds one room in the JSON shape the server lists; a room without sentAt gets no last_message
// at all, which the page shows as "no message yet".
QJsonObject room(const QString &id, const QString &type, const QString &name, int unread,
                 const QString &body = {}, const QString &sentAt = {})
{
    QJsonObject json{{"id", id}, {"type", type}, {"name", name}, {"unread_count", unread}};
    // Only direct rooms name a partner, so the search can tell that this user already has a chat.
    if (type == QLatin1StringView("direct"))
        json.insert("partner_id", ChatRestFixture::kalleId);
    if (!sentAt.isEmpty()) {
        json.insert("last_message", QJsonObject{{"id", QStringLiteral("last-") + id},
                                                {"senderId", ChatRestFixture::kalleId},
                                                {"body", body},
                                                {"type", "text"},
                                                {"createdAt", sentAt}});
    }
    return json;
}

// The rooms the server lists: unread direct and group chats, messages from today, yesterday,
// this spring and none.
QJsonArray fixtureRooms()
{
    // Sent times against the page's clock of 18:00Z: one today before the clock, one an hour later
    // today, one the previous day, one in March and one room with none; the order here is not the
    // order shown.
    return {
        room("chat-global", "group", "Punk-Kneipe", 0, "Bin dabei", "2030-03-02T10:00:00Z"),
        room("chat-oi", "group", "Oi! Ruhrpott", 3, "Neue Platte ist raus", "2030-06-10T17:40:00Z"),
        room("chat-leer", "group", "Leerer Raum", 0),
        room("chat-event-101", "event", "Stahlkappe + Rotz & Wasser", 0, "Ich fahre mit dem Zug",
             "2030-06-09T08:00:00Z"),
        room("chat-kalle", "direct", "Kalle", 1234, "Na, alles fit?", "2030-06-10T16:05:00Z"),
    };
}

// Depth-first: returns the first match in child order, searching each child's subtree before the
// next sibling; a null parent yields null so chained lookups never crash.
QQuickItem *childNamed(QQuickItem *parent, const QString &objectName)
{
    if (!parent)
        return nullptr;
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = childNamed(child, objectName))
            return found;
    }
    return nullptr;
}

// A matching item is collected but not searched further, so a same-named item nested inside
// another is never returned.
void collect(QQuickItem *parent, const QString &objectName, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == objectName)
            found.append(child);
        else
            collect(child, objectName, found);
    }
}

// The visible items named `objectName` below `parent`, top to bottom.
QList<QQuickItem *> shown(QQuickItem *parent, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (parent)
        collect(parent, objectName, found);
    // isVisible reports effective visibility, so items inside a hidden parent are dropped too.
    found.removeIf([](QQuickItem *item) { return !item->isVisible(); });
    // Orders by the top edge in scene coordinates, which matches the list's visual order even
    // where delegates are reused; items at the same y have no fixed order.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

QStringList textsOf(QQuickItem *parent, const QString &rowName, const QString &labelName)
{
    QStringList texts;
    for (QQuickItem *row : shown(parent, rowName))
        texts.append(textOf(childNamed(row, labelName)));
    return texts;
}

} // namespace

// The chat list page on screen against the test double: the rows it shows, the empty state, the
// user search, the selection, the channel browser and the new-group sheet.
class TestChatListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void emptyState_data();
    void emptyState();
    void search_data();
    void search();
    void markupIsShownAsText();
    void selectionFollowsTheOpenChat();
    void channelBrowserLevels_data();
    void channelBrowserLevels();
    void groupSheetCreatesTheGroup();
    void groupSheetStartsEmptyAgain();

private:
    // Starts the page with the server listing `rooms` and shows it.
    void start(const QJsonArray &rooms);
    // Looks up by objectName anywhere in the view; returns null if not found, so callers that
    // dereference it fail the case by crashing when an item is missing.
    QQuickItem *item(const QString &objectName) { return findItem(*m_view, objectName); }
    // The ListView holding the chat rows, and also the contact rows shown during a search.
    QQuickItem *list() { return item(QStringLiteral("chatRows")); }
    // The visible tile whose chatName text equals name, or null.
    QQuickItem *tileOf(const QString &name);
    void type(QQuickItem *field, const QString &text);
    // Opens the new-group sheet and waits until it rests.
    void openGroupSheet();
    // Every request the test double received on path, as JSON objects with at least "query" and
    // "body" members.
    QJsonArray requests(const QString &path) { return m_fx.server.requests(path); }

    ChatRestFixture m_fx;
    // Held in unique_ptrs so cleanup can destroy them in a set order and init can build fresh ones
    // for each case.
    std::unique_ptr<RootViewFixture> m_shell;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ChatService> m_chat;
    std::unique_ptr<MessageCacheService> m_cache;
    std::unique_ptr<ChatListStore> m_chatList;
    std::unique_ptr<ChatPrefetchService> m_prefetch;
    std::unique_ptr<ChatSplitContext> m_split;
    std::unique_ptr<ChatListScreenState> m_page;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QmlWarnings> m_warnings;
    FakeWindowControl m_window;
    // QPointer so a timer the page has destroyed reads as null instead of dangling.
    QList<QPointer<ManualTimer>> m_timers;
};

void TestChatListView::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // The test double runs for the whole test; errorText explains why it could not start.
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
}

void TestChatListView::init()
{
    // Clears the double's recorded requests and queued answers so requests() sees only this case.
    m_fx.reset();
    m_timers.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_chat = m_fx.makeService();
    // A fresh temporary directory per case gives each case an empty message cache.
    m_cache = std::make_unique<MessageCacheService>(m_dir->filePath(QStringLiteral("cache.db")),
                                                    DatabaseWorker::instance());
    m_chatList =
        std::make_unique<ChatListStore>(ChatListStore::Dependencies{.chat = *m_chat, .cache = *m_cache});
    // Without an offline queue the prefetcher asks nothing, so the double sees the page's own
    // requests only.
    m_prefetch = std::make_unique<ChatPrefetchService>(ChatPrefetchService::Dependencies{
        .cache = *m_cache, .queue = nullptr, .chat = m_chat.get(), .preferences = &m_fx.preferences});
    m_shell = std::make_unique<RootViewFixture>();
    // The router is sent to "/chats" after signing in, so the page starts on the list and not on a
    // sign-in route.
    m_shell->signIn(QStringLiteral("token"));
    m_shell->router.go(QStringLiteral("/chats"));
    m_split = std::make_unique<ChatSplitContext>(m_shell->router);
    // Stores the test user's session so the service's requests are authenticated as that user.
    m_fx.storeSession(ChatRestFixture::aliceToken, ChatRestFixture::aliceId);
}

void TestChatListView::cleanup()
{
    // Checked before teardown so warnings caused by destruction itself do not count against the
    // case.
    if (m_warnings)
        QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
    // The view goes first so no QML binding reads the page or services while they are being
    // destroyed; after it the page, then what the page uses, then the services beneath.
    m_view.reset();
    m_warnings.reset();
    m_page.reset();
    m_split.reset();
    m_shell.reset();
    m_prefetch.reset();
    m_chatList.reset();
    m_chat.reset();
    m_cache.reset();
    // Lets queued database work of the destroyed cache finish before the next case creates a new
    // cache file.
    DatabaseWorker::instance().waitForIdle();
}

void TestChatListView::start(const QJsonArray &rooms)
{
    QJsonArray seven;
    for (int i = 1; i <= 7; ++i)
        seven.append(QJsonObject{{"identity", QStringLiteral("u%1").arg(i)},
                                 {"name", QStringLiteral("Gast %1").arg(i)},
                                 {"avatarUrl", QJsonValue::Null}});
    // Seven participants in chat-oi's call, more than a row shows, so the row must show five cells
    // and "+2".
    m_fx.server.control("POST", QStringLiteral("/__test/voice/participants"),
                        QJsonObject{{"chatId", "chat-oi"}, {"participants", seven}});
    // Every room-list fetch of the case gets the same list.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/chats"), .body = rooms, .times = 100});

    // Built per case after the server answers are set, so the first room-list fetch already gets
    // them.
    m_page = std::make_unique<ChatListScreenState>(ChatListScreenState::Dependencies{
        .chat = *m_chat,
        .chatList = *m_chatList,
        .prefetch = *m_prefetch,
        .router = m_shell->router,
        .dialogs = m_shell->dialogs,
        .snackBars = *m_shell->root->snackBars(),
        .window = &m_window,
        .split = m_split.get(),
        .makeTimer =
            [this] {
                // Every timer the page or its sheets request is kept, so cases can advance
                // debounce delays by hand instead of waiting in real time.
                auto timer = std::make_unique<ManualTimer>();
                m_timers.append(timer.get());
                return timer;
            },
        .clock = [] { return now; },
    });
    m_view = std::make_unique<QQuickView>();
    m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
    // 360 by 640 pixels, the size other lengths in this file are measured against.
    QVERIFY(showQml(*m_view, panelView, {{QStringLiteral("page"), QVariant::fromValue(m_page.get())}},
                    {360, 640}));
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Waits for the services first, then for loading to end, and finally for the list to hold one
    // row per served room, so every case starts from a complete list.
    QTRY_VERIFY(m_page->chatReady());
    QTRY_VERIFY(!m_page->loading());
    QTRY_COMPARE(list()->property("count").toInt(), int(rooms.size()));
}

// Only visible tiles are searched, so a row scrolled out of view or filtered away yields null.
QQuickItem *TestChatListView::tileOf(const QString &name)
{
    for (QQuickItem *tile : shown(list(), QStringLiteral("chatTile"))) {
        if (textOf(childNamed(tile, QStringLiteral("chatName"))) == name)
            return tile;
    }
    return nullptr;
}

void TestChatListView::type(QQuickItem *field, const QString &text)
{
    QVERIFY(field);
    // Accepts either the input itself or a wrapper containing one, and falls back to the given
    // item when neither holds one, so plain text fields work too.
    QQuickItem *input = field->objectName() == QLatin1StringView("searchInput")
                            ? field
                            : childNamed(field, QStringLiteral("searchInput"));
    input = input ? input : field;
    // A real click is used so focus arrives the way it would for a user; the key clicks below go
    // to whichever item has active focus.
    clickItem(*m_view, input);
    QTRY_VERIFY(input->hasActiveFocus());
    // Each character is sent as a Latin-1 key click.
    for (const QChar character : text)
        QTest::keyClick(m_view.get(), character.toLatin1());
}

void TestChatListView::openGroupSheet()
{
    clickItem(*m_view, item(QStringLiteral("newGroupButton")));
    // The state object of the sheet exists before its popup has slid into place, hence the
    // position wait that follows.
    QTRY_VERIFY(m_page->groupSheet());
    // It rests at 0.85 of the window's height.
    QTRY_COMPARE(item(QStringLiteral("sheetHandle"))->mapToScene(QPointF()).y(), 640 * 0.15);
}

// ---- Rows

void TestChatListView::rows_data()
{
    // Row index in the visible list, top to bottom.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("preview");
    // Empty: no time shown.
    QTest::addColumn<QString>("time");
    // Empty: no pill.
    QTest::addColumn<QString>("unread");
    // How many participant cells the voice strip shows; 0 means the strip is hidden.
    QTest::addColumn<int>("voiceCells");
    // Text of the overflow counter; empty means it is hidden.
    QTest::addColumn<QString>("voiceMore");

    // The unread direct chat first, then by time; the unread group keeps its place by time.
    QTest::newRow("unread direct chat, in full") << 0 << "Kalle"
                                                 << "Na, alles fit?"
                                                 << "18:05"
                                                 << "1234" << 0 << "";
    // Seven participants with five cells shown leave 2 for the counter.
    QTest::newRow("unread group with seven in the call") << 1 << "Oi! Ruhrpott"
                                                         << "Neue Platte ist raus"
                                                         << "19:40"
                                                         << "3" << 5 << "+2";
    // Sent at 08:00Z the day before "now", so the label is the previous-day word.
    QTest::newRow("yesterday") << 2 << "Stahlkappe + Rotz & Wasser"
                               << "Ich fahre mit dem Zug"
                               << "gestern"
                               << "" << 0 << "";
    // Sent in March of the clock's year, so day and month without the year.
    QTest::newRow("this spring") << 3 << "Punk-Kneipe"
                                 << "Bin dabei"
                                 << "02.03."
                                 << "" << 0 << "";
    // A room with no last message gets a placeholder preview and is sorted last.
    QTest::newRow("no message, last") << 4 << "Leerer Raum"
                                      << "Noch keine Nachrichten"
                                      << ""
                                      << "" << 0 << "";
}

void TestChatListView::rows()
{
    QFETCH(int, row);
    QFETCH(QString, time);
    QFETCH(QString, unread);
    QFETCH(int, voiceCells);
    QFETCH(QString, voiceMore);

    start(fixtureRooms());
    QQuickItem *tile = nullptr;
    // The voice report arrives after the rows.
    QTRY_VERIFY((tile = shown(list(), QStringLiteral("chatTile")).value(row)) &&
                shown(tile, QStringLiteral("voiceCell")).size() == voiceCells);
    QTEST(textOf(childNamed(tile, QStringLiteral("chatName"))), "name");
    QTEST(textOf(childNamed(tile, QStringLiteral("chatPreview"))), "preview");
    QQuickItem *timeLabel = childNamed(tile, QStringLiteral("chatTime"));
    // The time and the pill must be hidden, not just empty, when there is nothing to show.
    QCOMPARE(timeLabel->isVisible(), !time.isEmpty());
    QCOMPARE(textOf(timeLabel), time);
    QQuickItem *pill = childNamed(tile, QStringLiteral("unreadCount"));
    QCOMPARE(pill->isVisible(), !unread.isEmpty());
    if (!unread.isEmpty())
        QCOMPARE(textOf(pill), unread);
    QCOMPARE(childNamed(tile, QStringLiteral("voiceStrip"))->isVisible(), voiceCells > 0);
    QQuickItem *more = childNamed(tile, QStringLiteral("voiceMore"));
    QCOMPARE(more->isVisible(), !voiceMore.isEmpty());
    // The counter's text sits on its first child item.
    QCOMPARE(more->childItems().value(0)->property("text").toString(), voiceMore);
}

// ---- Empty state

void TestChatListView::emptyState_data()
{
    QTest::addColumn<QJsonArray>("rooms");
    QTest::addColumn<QStringList>("chipsOff");

    // With no rooms the empty state must be visible from the start.
    QTest::newRow("no rooms") << QJsonArray() << QStringList();
    // With rooms served, switching all three chips off must empty the list and bring up the same
    // empty state.
    QTest::newRow("all chips off") << fixtureRooms()
                                   << QStringList{"chipContacts", "chipGroups", "chipEvents"};
}

void TestChatListView::emptyState()
{
    QFETCH(QJsonArray, rooms);
    QFETCH(QStringList, chipsOff);

    start(rooms);
    // With rooms served the empty state must stay hidden until the chips are off.
    QCOMPARE(item(QStringLiteral("chatListEmpty"))->isVisible(), rooms.isEmpty());
    for (const QString &chip : chipsOff) {
        clickItem(*m_view, item(chip));
        // Each click must actually deselect its chip before the next one, or a lost click would go
        // unnoticed.
        QTRY_COMPARE(item(chip)->property("selected").toBool(), false);
    }
    QTRY_COMPARE(list()->property("count").toInt(), 0);
    QTRY_VERIFY(item(QStringLiteral("chatListEmpty"))->isVisible());
    QCOMPARE(textOf(item(QStringLiteral("emptyTitle"))), QStringLiteral("Noch keine Chats"));
    // Below the floating chips, not under them.
    QVERIFY(item(QStringLiteral("chatListEmpty"))->mapToScene(QPointF()).y() >=
            item(QStringLiteral("chipContacts"))->mapToScene(QPointF(0, 32)).y());
    QCOMPARE(textOf(item(QStringLiteral("emptyHint"))),
             QStringLiteral("Nutze die Suche oben um einen Chat zu starten"));
}

// ---- Search

void TestChatListView::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("roomNames");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QString>("noContacts");

    // A two-letter query that matches no room but matches a user.
    QTest::newRow("found user") << "Be" << QStringList() << QStringList{"Bernd"} << "";
    // Kalle has a direct chat already: the row, not a contact.
    QTest::newRow("partner of a direct chat") << "kal" << QStringList{"Kalle"} << QStringList()
                                              << QString::fromUtf8("Keine Kontakte gefunden für \"kal\"");
    // A single letter filters the rows by name but starts no user search, so neither contacts nor
    // the no-contacts message appear.
    QTest::newRow("one letter filters only")
        << "o" << QStringList{"Oi! Ruhrpott", "Stahlkappe + Rotz & Wasser"} << QStringList() << "";
    // Neither rooms nor users match, so only the no-contacts message appears.
    QTest::newRow("nobody") << "zz" << QStringList() << QStringList()
                            << QString::fromUtf8("Keine Kontakte gefunden für \"zz\"");
}

void TestChatListView::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, roomNames);
    QFETCH(QStringList, contacts);
    QFETCH(QString, noContacts);

    start(fixtureRooms());
    QQuickItem *field = item(QStringLiteral("chatSearchField"));
    type(field, typed);
    // Rows are filtered while typing, before the search delay has passed.
    QTRY_COMPARE(textsOf(list(), QStringLiteral("chatTile"), QStringLiteral("chatName")), roomNames);
    QVERIFY(item(QStringLiteral("clearSearch"))->isVisible());
    QVERIFY(!item(QStringLiteral("newGroupButton"))->isVisible());
    // The first timer handed out through makeTimer is advanced past the search delay; the contacts
    // below depend on this step.
    m_timers.first()->advance(ChatListScreenState::searchDelay);
    QTRY_VERIFY(!m_page->searching());
    QTRY_COMPARE(textsOf(list(), QStringLiteral("contactRow"), QStringLiteral("contactName")), contacts);
    QCOMPARE(item(QStringLiteral("contactsHeading"))->isVisible(), !contacts.isEmpty());
    QQuickItem *none = item(QStringLiteral("noContacts"));
    QCOMPARE(none->isVisible(), !noContacts.isEmpty());
    QCOMPARE(textOf(none), noContacts);

    // Clearing must empty the field, drop focus, restore all five rows, remove contact rows and
    // bring back the new-group button.
    clickItem(*m_view, item(QStringLiteral("clearSearch")));
    QQuickItem *input = childNamed(field, QStringLiteral("searchInput"));
    QCOMPARE(textOf(input), QString());
    QVERIFY(!input->hasActiveFocus());
    QTRY_COMPARE(list()->property("count").toInt(), 5);
    QVERIFY(shown(list(), QStringLiteral("contactRow")).isEmpty());
    QVERIFY(item(QStringLiteral("newGroupButton"))->isVisible());
}

// ---- Selection

// A room name and a last message that look like HTML are shown as they are, and their picture is
// never fetched.
void TestChatListView::markupIsShownAsText()
{
    // The probe registers its texts with the test double so it can later tell whether anything was
    // fetched or rendered as markup.
    MarkupProbe probe(m_fx.server);
    const QString name = probe.text(QStringLiteral("Punk-Kneipe"));
    const QString body = probe.text(QStringLiteral("Bin dabei"));
    // One room whose name and last message are the probe's texts.
    start({room("chat-global", "group", name, 0, body, "2030-06-10T17:40:00Z")});
    QTRY_COMPARE(textsOf(list(), QStringLiteral("chatTile"), QStringLiteral("chatName")), QStringList{name});
    // contains rather than equality, since the preview may add text around the body.
    QVERIFY2(textOf(childNamed(list(), QStringLiteral("chatPreview"))).contains(body),
             qPrintable(textOf(childNamed(list(), QStringLiteral("chatPreview")))));
    // An empty string means the text was shown as written; otherwise it describes what went wrong.
    QString failure = probe.check(*m_view, name);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure = probe.check(*m_view, body);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestChatListView::selectionFollowsTheOpenChat()
{
    start(fixtureRooms());
    // Reads the tile's background item color; a tile that cannot be found gives an invalid QColor,
    // which never equals the selected fill.
    const auto fill = [this](const QString &name) {
        QQuickItem *tile = tileOf(name);
        return tile ? tile->property("background").value<QQuickItem *>()->property("color").value<QColor>()
                    : QColor();
    };
    const QColor selected = AppTheme::selectedRowFill();
    QVERIFY(fill(QStringLiteral("Oi! Ruhrpott")) != selected);

    clickItem(*m_view, tileOf(QStringLiteral("Oi! Ruhrpott")));
    // The chat route carries query parameters after the id, so only its start is compared.
    QTRY_VERIFY(m_shell->router.location().startsWith(QLatin1StringView("/chat/chat-oi?")));
    QTRY_COMPARE(fill(QStringLiteral("Oi! Ruhrpott")), selected);
    QVERIFY(fill(QStringLiteral("Kalle")) != selected);

    // Opening a second chat moves the highlight: only the open chat's row is filled.
    clickItem(*m_view, tileOf(QStringLiteral("Kalle")));
    QTRY_COMPARE(fill(QStringLiteral("Kalle")), selected);
    QVERIFY(fill(QStringLiteral("Oi! Ruhrpott")) != selected);
}

// ---- Channel browser

void TestChatListView::channelBrowserLevels_data()
{
    // "enter:<name>", "back", "path:<index>" or an object name to click.
    QTest::addColumn<QStringList>("moves");
    // Visible channel names after the moves, top to bottom.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("subtitles");
    // Labels of the path chips shown above the rows, one per level entered.
    QTest::addColumn<QStringList>("path");
    // Parent ids the double was asked for, in order; "" for the top level.
    QTest::addColumn<QStringList>("asked");

    const QStringList top{"Punk-Kneipe", "Oi! Ruhrpott"};
    const QStringList topSubtitles{QString::fromUtf8("4 Mitglieder · Beigetreten"),
                                   QString::fromUtf8("3 Mitglieder · 1 Unterkanäle · Beigetreten")};
    // The top level asks the server once, with no parent id.
    QTest::newRow("top level") << QStringList() << top << topSubtitles << QStringList() << QStringList{""};
    // Entering a channel with sub-channels loads one more level, shows its name as a path chip and
    // asks with its id as parent.
    QTest::newRow("entered") << QStringList{"enter:Oi! Ruhrpott"} << QStringList{"Oi! Dortmund"}
                             << QStringList{"1 Mitglieder"} << QStringList{"Oi! Ruhrpott"}
                             << QStringList{"", "chat-oi"};
    // Clicking a channel without sub-channels must neither change the level nor send a request.
    QTest::newRow("a channel without sub-channels is not entered")
        << QStringList{"enter:Punk-Kneipe"} << top << topSubtitles << QStringList() << QStringList{""};
    // Going back asks for the top level again instead of reusing the earlier answer.
    QTest::newRow("and back") << QStringList{"enter:Oi! Ruhrpott", "chipBack"} << top << topSubtitles
                              << QStringList() << QStringList{"", "chat-oi", ""};
    // Every listed top channel is joined, so Entdecken shows none and needs no further request.
    QTest::newRow("joined ones hidden by Entdecken")
        << QStringList{"chipDiscover"} << QStringList() << QStringList() << QStringList() << QStringList{""};
}

void TestChatListView::channelBrowserLevels()
{
    QFETCH(QStringList, moves);
    QFETCH(QStringList, names);
    QFETCH(QStringList, subtitles);
    QFETCH(QStringList, path);
    QFETCH(QStringList, asked);

    start(fixtureRooms());
    clickItem(*m_view, item(QStringLiteral("channelBrowserButton")));
    QQuickItem *browser = item(QStringLiteral("ChannelBrowserPanel"));
    // The browser has finished sliding in once its left edge reaches x 0.
    QTRY_COMPARE(browser->mapToScene(QPointF()).x(), 0.0);
    QQuickItem *rows = item(QStringLiteral("channelRows"));
    QTRY_COMPARE(textsOf(rows, QStringLiteral("channelRow"), QStringLiteral("channelName")),
                 (QStringList{"Punk-Kneipe", "Oi! Ruhrpott"}));

    for (const QString &move : moves) {
        if (move.startsWith(QLatin1StringView("enter:"))) {
            // Skips the six characters of "enter:".
            const QString name = move.mid(6);
            const QList<QQuickItem *> all = shown(rows, QStringLiteral("channelRow"));
            const auto found = std::find_if(all.begin(), all.end(), [&](QQuickItem *row) {
                return textOf(childNamed(row, QStringLiteral("channelName"))) == name;
            });
            QVERIFY(found != all.end());
            // Entering goes through the row's subtitle, the part of a row that opens its
            // sub-channels.
            clickItem(*m_view, childNamed(*found, QStringLiteral("channelSubtitle")));
        } else {
            clickItem(*m_view, item(move));
        }
        // Each move waits for its load so the next one acts on the new level.
        QTRY_VERIFY(!m_page->channelBrowser()->loading());
    }

    QTRY_COMPARE(textsOf(rows, QStringLiteral("channelRow"), QStringLiteral("channelName")), names);
    QCOMPARE(textsOf(rows, QStringLiteral("channelRow"), QStringLiteral("channelSubtitle")), subtitles);
    // The rows move below the path's chips when a frame lays the list out.
    drawFrame(*m_view);
    QStringList chips;
    // The floating chips' bottom, taken as 32 pixels below the top of chipAll.
    const qreal chipsBottom = item(QStringLiteral("chipAll"))->mapToScene(QPointF(0, 32)).y();
    const QList<QQuickItem *> shownRows = shown(rows, QStringLiteral("channelRow"));
    for (QQuickItem *chip : shown(rows, QStringLiteral("pathChip"))) {
        chips.append(chip->property("label").toString());
        // Between the floating chips and the first row.
        const qreal top = chip->mapToScene(QPointF()).y();
        QVERIFY2(top >= chipsBottom, qPrintable(QString::number(top)));
        if (!shownRows.isEmpty())
            QVERIFY(top + chip->height() <= shownRows.first()->mapToScene(QPointF()).y());
    }
    QCOMPARE(chips, path);
    QCOMPARE(item(QStringLiteral("chipBack"))->isVisible(), !path.isEmpty());
    QCOMPARE(item(QStringLiteral("noChannels"))->isVisible(), names.isEmpty());
    if (names.isEmpty())
        QCOMPARE(textOf(item(QStringLiteral("noChannels"))), QString::fromUtf8("Keine Kanäle gefunden"));
    QStringList parents;
    for (const QJsonValue &request : requests(QStringLiteral("/api/public-channels")))
        parents.append(request[QStringLiteral("query")][QStringLiteral("parentId")].toString());
    QCOMPARE(parents, asked);

    // Escape slides back to the list.
    m_view->requestActivate();
    browser->forceActiveFocus();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    // Page 0 is the chat list; the switch happens at once while the slide follows.
    QCOMPARE(m_page->currentPage(), 0);
    QTRY_COMPARE(item(QStringLiteral("chatListPage"))->mapToScene(QPointF()).x(), 0.0);
}

// ---- New-group sheet

void TestChatListView::groupSheetCreatesTheGroup()
{
    start(fixtureRooms());
    openGroupSheet();
    QQuickItem *heading = item(QStringLiteral("groupSheetHeading"));
    QVERIFY(heading->isVisible());
    QCOMPARE(textOf(heading), QStringLiteral("GRUPPE ERSTELLEN"));
    // The create button stays hidden until at least one member is picked.
    QVERIFY(!item(QStringLiteral("createGroup"))->isVisible());

    type(item(QStringLiteral("memberSearch")), QStringLiteral("ju"));
    // The sheet's search timer is the newest one handed out, hence last rather than first.
    m_timers.last()->advance(NewGroupSheetState::searchDelay);
    QTRY_COMPARE(textsOf(m_view->contentItem(), QStringLiteral("memberResult"), QStringLiteral("memberName")),
                 QStringList{"Jule"});
    // Picking the result marks it and shows the member as a chip.
    clickItem(*m_view, item(QStringLiteral("memberResult")));
    QTRY_VERIFY(item(QStringLiteral("pickedMark")));
    QTRY_VERIFY(item(QStringLiteral("createGroup")) && item(QStringLiteral("createGroup"))->isVisible());
    QCOMPARE(textOf(item(QStringLiteral("createGroup"))), QStringLiteral("Gruppe erstellen (1 Mitglieder)"));
    QCOMPARE(textsOf(m_view->contentItem(), QStringLiteral("pickedChip"), QStringLiteral("pickedName")),
             QStringList{"Jule"});

    // A blank name sends nothing.
    clickItem(*m_view, item(QStringLiteral("createGroup")));
    type(item(QStringLiteral("groupName")), QStringLiteral("  Pogo-Runde "));
    clickItem(*m_view, item(QStringLiteral("createGroup")));
    // Surrounding spaces are trimmed, so the body's name must lack them.
    QTRY_COMPARE(requests(QStringLiteral("/api/chats/group")).size(), 1);
    const QJsonObject body =
        requests(QStringLiteral("/api/chats/group")).first()[QStringLiteral("body")].toObject();
    QCOMPARE(body[QStringLiteral("name")].toString(), QStringLiteral("Pogo-Runde"));
    // The body lists the picked member by id only.
    QCOMPARE(body[QStringLiteral("memberIds")].toArray(), (QJsonArray{ChatRestFixture::juleId}));
    // Once created, the sheet closes and the router opens the new chat.
    QTRY_VERIFY(!item(QStringLiteral("groupSheetHeading")) ||
                !item(QStringLiteral("groupSheetHeading"))->isVisible());
    QTRY_VERIFY(m_shell->router.location().startsWith(QLatin1StringView("/chat/")));
}

void TestChatListView::groupSheetStartsEmptyAgain()
{
    start(fixtureRooms());
    openGroupSheet();
    type(item(QStringLiteral("groupName")), QStringLiteral("Tresen"));
    type(item(QStringLiteral("memberSearch")), QStringLiteral("ju"));
    m_timers.last()->advance(NewGroupSheetState::searchDelay);
    QTRY_VERIFY(item(QStringLiteral("memberResult")));
    clickItem(*m_view, item(QStringLiteral("memberResult")));
    QTRY_VERIFY(item(QStringLiteral("pickedChip")) && item(QStringLiteral("pickedChip"))->isVisible());

    // Escape closes the sheet without creating anything, even with a name and a member filled in.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!m_page->groupSheet());
    // A closed popup leaves the window's item tree.
    QTRY_VERIFY(!item(QStringLiteral("groupName")) || !item(QStringLiteral("groupName"))->isVisible());

    // Reopening must build a fresh sheet: empty name and search, no chips, no results.
    openGroupSheet();
    QCOMPARE(textOf(item(QStringLiteral("groupName"))), QString());
    QCOMPARE(textOf(childNamed(item(QStringLiteral("memberSearch")), QStringLiteral("searchInput"))),
             QString());
    QVERIFY(shown(m_view->contentItem(), QStringLiteral("pickedChip")).isEmpty());
    QVERIFY(shown(m_view->contentItem(), QStringLiteral("memberResult")).isEmpty());
    // Nothing was posted while the first sheet was open.
    QVERIFY(requests(QStringLiteral("/api/chats/group")).isEmpty());
}

QTEST_MAIN(TestChatListView)
#include "tst_chat_list_view.moc"
