/*
 * Drives the chat list page. The constructor wires the filter model's changes to listChanged,
 * follows the split's selection, builds the channel browser panel and starts runInit. runInit
 * shows cached rooms first, then starts the chat session, subscribes to live events and fetches
 * the server's list. Afterwards, messages, reconnects and window returns trigger coalesced fetches
 * whose lists arrive through onRooms, which stores them, prefetches and asks for voice
 * participants. Search text filters rooms at once and starts a delayed user search; a generation
 * counter drops answers for older text.
 */
#include "screens/chat/chat_list_screen.h"

#include "navigation/app_locations.h"
#include "navigation/chat_split_context.h"
#include "navigation/router.h"
#include "platform/window_control.h"
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_service.h"
#include "utils/coalesced_run.h"
#include "utils/one_shot_timer.h"

#include <QDebug>

#include <algorithm>

namespace {

// Started by the page without waiting for the list: it arrives through `onRooms`.
QCoro::Task<> fetchRoomList(QPointer<ChatService> chat)
{
    // The service may be gone when a queued run starts. The fetched list is ignored here.
    if (chat)
        co_await chat->fetchChats();
}

// Keeps the rooms' order, so the prefetch receives ids in sorted order.
QStringList idsOf(const QList<ChatRoom> &rooms)
{
    QStringList ids;
    for (const ChatRoom &room : rooms)
        ids.append(room.id);
    return ids;
}

} // namespace

ChatListScreenState::ChatListScreenState(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_searchTimer(m_deps.makeTimer())
{
    // The fetch closures hold a guarded pointer rather than the reference, so they see null once
    // the service is destroyed.
    QPointer<ChatService> chat(&m_deps.chat);
    m_roomFetches = new CoalescedRun([chat] { return fetchRoomList(chat); }, this);

    // setSearchText restarts this timer on every change, so the user search runs once, searchDelay
    // after the last keystroke.
    connect(m_searchTimer.get(), &OneShotTimer::timeout, this, [this] { searchUsers(); });
    // Any structural change of the filtered rows can change emptyState, so all four change signals
    // feed listChanged.
    connect(&m_filtered, &QAbstractItemModel::modelReset, this, &ChatListScreenState::listChanged);
    connect(&m_filtered, &QAbstractItemModel::layoutChanged, this, &ChatListScreenState::listChanged);
    connect(&m_filtered, &QAbstractItemModel::rowsInserted, this, &ChatListScreenState::listChanged);
    connect(&m_filtered, &QAbstractItemModel::rowsRemoved, this, &ChatListScreenState::listChanged);

    if (m_deps.split) {
        // Copies the split's selected chat into the row model; the direct call applies the current
        // selection before any change arrives.
        const auto follow = [this] { m_rooms.setSelectedChatId(m_deps.split->selectedChatId()); };
        connect(m_deps.split, &ChatSplitContext::selectedChatIdChanged, this, follow);
        follow();
    }

    // Built after m_rooms exists, since findRoom and onOpenChat reach into this page.
    m_browser = std::make_unique<ChannelBrowserPanelState>(ChannelBrowserPanelState::Dependencies{
        .chat = m_deps.chat,
        .chatList = m_deps.chatList,
        .dialogs = m_deps.dialogs,
        .snackBars = m_deps.snackBars,
        .findRoom = [this](const QString &chatId) { return m_rooms.findRoom(chatId); },
        .onChatsChanged = [chat] { return fetchRoomList(chat); },
        .onOpenChat =
            [this](const OpenChatArgs &args) {
                // The list comes back at once, without sliding, and opens the chat.
                m_animatePage = false;
                // Turning animation off around the page switch lets the view jump to page 0
                // instead of sliding, then restores sliding for later switches.
                emit animatePageChanged();
                setCurrentPage(0);
                m_animatePage = true;
                emit animatePageChanged();
                navigateToChat(args);
            },
    });

    // The task is not awaited, so the constructor returns at its first suspension and the rest
    // continues later.
    runInit();
}

ChatListScreenState::~ChatListScreenState() = default;

bool ChatListScreenState::emptyState() const
{
    // An empty result of a search is not the empty state; only an empty list without a query is.
    return m_filtered.rowCount() == 0 && query().isEmpty();
}

bool ChatListScreenState::showContactResults() const
{
    return !query().isEmpty() && m_searchResults.rowCount() > 0;
}

QString ChatListScreenState::noContactsText() const
{
    // Text appears only after a finished search of at least two characters found nobody; "a" never
    // gets it, "an" with no result does.
    if (m_searchResults.rowCount() > 0 || m_searching || query().size() < 2)
        return {};
    return QStringLiteral("Keine Kontakte gefunden für \"%1\"").arg(query());
}

void ChatListScreenState::setShowContacts(bool on)
{
    // Each chip setter copies the whole filter and flips one flag, so setFilter can compare it
    // with the current one and skip no-ops.
    ChatRoomFilterModel::Filter filter = m_filtered.filter();
    filter.showContacts = on;
    setFilter(std::move(filter));
}

void ChatListScreenState::setShowGroups(bool on)
{
    ChatRoomFilterModel::Filter filter = m_filtered.filter();
    filter.showGroups = on;
    setFilter(std::move(filter));
}

void ChatListScreenState::setShowEvents(bool on)
{
    ChatRoomFilterModel::Filter filter = m_filtered.filter();
    filter.showEvents = on;
    setFilter(std::move(filter));
}

void ChatListScreenState::setCurrentPage(int page)
{
    // Only page 0 (the list) and page 1 (the channel browser) exist; other values are ignored.
    if (page == m_currentPage || page < 0 || page > 1)
        return;
    m_currentPage = page;
    emit currentPageChanged();
}

void ChatListScreenState::setSearchText(const QString &text)
{
    ChatRoomFilterModel::Filter filter = m_filtered.filter();
    // Trimmed, so " ab " filters and searches like "ab".
    filter.query = text.trimmed();
    setFilter(filter);
    // Stopping the timer and bumping the generation discards any pending or in-flight search for
    // the previous text.
    m_searchTimer->stop();
    ++m_searchGeneration;
    // Example: "ab" marks searching now and searches after 350 ms, while "a" or "" clears the
    // results at once.
    if (filter.query.size() >= 2) {
        setSearching(true);
        m_searchTimer->start(searchDelay);
        return;
    }
    setSearchResults({});
    setSearching(false);
}

void ChatListScreenState::clearSearch()
{
    // Emitted first, so the view empties its field and takes focus while the filter resets.
    emit searchCleared();
    setSearchText(QString());
}

void ChatListScreenState::openChat(const QString &chatId)
{
    // An id not in the current rooms does nothing.
    const std::optional<ChatRoom> room = m_rooms.findRoom(chatId);
    if (!room)
        return;
    navigateToChat(
        {.chatId = room->id, .title = room->name, .avatarUrl = room->avatarUrl, .chatType = room->type});
}

void ChatListScreenState::openSearchResult(const QString &userId)
{
    // Only users still in the current results can be opened; a stale id does nothing.
    for (const ChatUser &user : m_searchResults.users()) {
        if (user.id == userId) {
            runOpenDirectChat(user);
            return;
        }
    }
}

void ChatListScreenState::newGroupChat()
{
    // At most one sheet is open at a time.
    if (m_groupSheet)
        return;
    m_groupSheet = new NewGroupSheetState(m_deps.chat, m_deps.makeTimer(), this);
    connect(m_groupSheet, &NewGroupSheetState::createRequested, this,
            [this](const QString &name, const QStringList &memberIds) {
                // closeGroupSheet only schedules the deletion, so the signal's arguments are still
                // valid when runCreateGroup copies them.
                closeGroupSheet();
                runCreateGroup(name, memberIds);
            });
    emit groupSheetChanged();
}

void ChatListScreenState::closeGroupSheet()
{
    if (!m_groupSheet)
        return;
    // The sheet's view may still be closing; its state goes once the event loop is back.
    m_groupSheet->deleteLater();
    // Cleared at once, so newGroupChat can open a fresh sheet while the old one waits for
    // deletion.
    m_groupSheet = nullptr;
    emit groupSheetChanged();
}

void ChatListScreenState::refresh()
{
    runRefresh();
}

bool ChatListScreenState::handleBack()
{
    if (m_currentPage != 1)
        return false;
    setCurrentPage(0);
    return true;
}

QCoro::Task<> ChatListScreenState::runInit()
{
    QPointer<ChatListScreenState> self(this);
    const ApiResult<QList<ChatRoom>> cached = co_await m_deps.chatList.cachedRooms();
    // Every co_await may outlive the page; the guard stops before any member is touched.
    if (!self)
        co_return;
    // An empty or failed cache leaves loading on until the server answers.
    if (cached.ok() && !cached.value().isEmpty()) {
        setRooms(cached.value());
        setLoading(false);
        prefetchTopChats(cached.value());
    }

    const bool ready = co_await m_deps.chat.init();
    if (!self)
        co_return;
    if (!ready) {
        qDebug() << "[ChatListScreen] no chat session";
        // The error is shown only when nothing is listed; with cached rooms the page keeps them
        // silently.
        if (m_rooms.rooms().isEmpty()) {
            m_errorText = QStringLiteral("Verbindung zum Chat-Server fehlgeschlagen");
            emit errorTextChanged();
            setLoading(false);
        }
        co_return;
    }
    // Live events are subscribed only after a successful init, once per runInit.
    m_chatReady = true;
    emit chatReadyChanged();
    subscribe();
    // Awaited directly rather than through m_roomFetches, so the first server list is applied
    // here.
    const QList<ChatRoom> fetched = co_await m_deps.chat.fetchChats();
    if (!self)
        co_return;
    // A failed fetch answers [] too: the cached rooms stay.
    if (!fetched.isEmpty()) {
        setRooms(fetched);
        prefetchTopChats(fetched);
        requestVoiceParticipants(fetched);
    }
    // Loading ends even when the fetch returned nothing.
    setLoading(false);
}

QCoro::Task<> ChatListScreenState::runOpenDirectChat(ChatUser user)
{
    QPointer<ChatListScreenState> self(this);
    const std::optional<QString> chatId = co_await m_deps.chat.openDirectChat(user.id);
    // A failed open leaves the search as it was.
    if (!self || !chatId)
        co_return;
    clearSearch();
    // The list is fetched again before navigating.
    co_await m_deps.chat.fetchChats();
    if (!self)
        co_return;
    navigateToChat({.chatId = *chatId,
                    .title = user.displayName,
                    .avatarUrl = user.avatarUrl,
                    .chatType = QStringLiteral("direct")});
}

QCoro::Task<> ChatListScreenState::runCreateGroup(QString name, QStringList memberIds)
{
    QPointer<ChatListScreenState> self(this);
    const std::optional<QString> chatId = co_await m_deps.chat.createGroup(name, memberIds);
    if (!self || !chatId)
        co_return;
    co_await m_deps.chat.fetchChats();
    if (!self)
        co_return;
    navigateToChat(
        {.chatId = *chatId, .title = name, .avatarUrl = std::nullopt, .chatType = QStringLiteral("group")});
}

QCoro::Task<> ChatListScreenState::runRefresh()
{
    QPointer<ChatListScreenState> self(this);
    // A page destroyed mid-fetch needs no reset of the flag.
    m_refreshing = true;
    emit refreshingChanged();
    co_await m_deps.chat.fetchChats();
    if (!self)
        co_return;
    m_refreshing = false;
    emit refreshingChanged();
}

void ChatListScreenState::subscribe()
{
    ChatService &chat = m_deps.chat;
    connect(&chat, &ChatService::onRooms, this, &ChatListScreenState::onRooms);
    connect(&chat, &ChatService::onVoiceParticipants, this, &ChatListScreenState::onVoiceParticipants);
    connect(&chat, &ChatService::onMessage, this, &ChatListScreenState::onMessage);
    connect(&chat, &ChatService::onSocketConnect, this, &ChatListScreenState::onSocketConnect);
    // Read acknowledgements go straight to the row model, which clears the chat's unread count.
    connect(&chat, &ChatService::onReadAck, &m_rooms, &ChatRoomListModel::clearUnread);
    // Without a window control, returns of the window are never reported.
    if (m_deps.window)
        connect(m_deps.window, &WindowControl::resumed, this, &ChatListScreenState::onResumed);
}

void ChatListScreenState::setRooms(QList<ChatRoom> rooms)
{
    m_rooms.setRooms(std::move(rooms));
    // The browser is told after each change, so its findRoom lookups see the current rooms.
    m_browser->roomsChanged();
}

void ChatListScreenState::onRooms(const QList<ChatRoom> &rooms)
{
    setRooms(rooms);
    // An empty list the server sent empties the cache as well.
    m_deps.chatList.storeRooms(rooms);
    prefetchTopChats(rooms);
    requestVoiceParticipants(rooms);
}

void ChatListScreenState::onVoiceParticipants(const VoiceParticipantsEvent &update)
{
    // Events without a chat id are ignored.
    if (update.chatId.isEmpty())
        return;
    m_rooms.setVoiceParticipants(update.chatId, update.participants);
}

void ChatListScreenState::onMessage(const ChatMessage &)
{
    // Every live message refetches the whole list; the coalescing keeps a burst of messages to at
    // most two fetches.
    m_roomFetches->trigger();
}

void ChatListScreenState::onSocketConnect()
{
    m_roomFetches->trigger();
    // After a reconnect, voice participants are asked again for the rooms now listed, and the
    // store syncs its cached chats.
    requestVoiceParticipants(m_rooms.rooms());
    m_deps.chatList.sync();
}

void ChatListScreenState::onResumed()
{
    // Before a successful init there is no session to reconnect or sync.
    if (!m_chatReady)
        return;
    if (!m_deps.chat.isConnected())
        m_deps.chat.reconnect();
    m_roomFetches->trigger();
    m_deps.chatList.sync();
}

void ChatListScreenState::requestVoiceParticipants(const QList<ChatRoom> &rooms)
{
    m_deps.chat.requestVoiceParticipantsBatch(idsOf(rooms));
}

void ChatListScreenState::prefetchTopChats(const QList<ChatRoom> &rooms)
{
    if (rooms.isEmpty())
        return;
    // Sorted on a copy with the filter model's ordering; stable, so equal rooms keep the server's
    // order and the prefetch follows display order.
    QList<ChatRoom> ordered = rooms;
    std::stable_sort(ordered.begin(), ordered.end(), &ChatRoomFilterModel::comesBefore);
    m_deps.prefetch.prefetchChats(idsOf(ordered));
}

void ChatListScreenState::navigateToChat(const OpenChatArgs &args)
{
    // The target chat is prefetched before navigating, in the split and outside it alike.
    m_deps.prefetch.prefetchChat(args.chatId);
    if (m_deps.split)
        m_deps.split->openChat(args);
    else
        m_deps.router.push(AppLocations::chat(args));
}

void ChatListScreenState::setFilter(ChatRoomFilterModel::Filter filter)
{
    // An unchanged filter emits nothing; setSearchText still goes on to restart the search.
    if (filter == m_filtered.filter())
        return;
    m_filtered.setFilter(std::move(filter));
    emit listChanged();
    emit searchChanged();
}

QCoro::Task<> ChatListScreenState::searchUsers()
{
    QPointer<ChatListScreenState> self(this);
    // Generation and query are captured before awaiting, so an answer for text that has since
    // changed is dropped.
    const quint64 generation = m_searchGeneration;
    const QString query = this->query();
    const QList<ChatUser> found = co_await m_deps.chat.searchUsers(query);
    if (!self || generation != m_searchGeneration)
        co_return;
    // A user with whom a direct chat exists is found through that chat's row.
    QSet<QString> partners;
    // Partners come from the rooms listed when the answer arrives.
    for (const ChatRoom &room : m_rooms.rooms()) {
        if (room.type == QLatin1StringView("direct") && room.partnerId)
            partners.insert(*room.partnerId);
    }
    QList<ChatUser> shown;
    for (const ChatUser &user : found) {
        if (!partners.contains(user.id))
            shown.append(user);
    }
    // Example: the search finds A and B while a direct chat with B exists, so only A is shown.
    setSearchResults(std::move(shown));
    // A dropped answer never clears searching; the newer search owns that flag.
    setSearching(false);
}

void ChatListScreenState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ChatListScreenState::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    emit searchChanged();
}

void ChatListScreenState::setSearchResults(QList<ChatUser> users)
{
    // Skips a model reset and a searchChanged emit when the results were already empty.
    if (users.isEmpty() && m_searchResults.rowCount() == 0)
        return;
    m_searchResults.setUsers(std::move(users));
    emit searchChanged();
}
