#pragma once

#include "models/chat_room.h"
#include "models/chat_user.h"
#include "models/open_chat_args.h"
#include "screens/chat/channel_browser_panel.h"
#include "screens/chat/chat_room_filter_model.h"
#include "screens/chat/chat_room_list_model.h"
#include "screens/chat/chat_user_list_model.h"
#include "screens/chat/new_group_sheet.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <memory>

class ChatListStore;
class ChatPrefetchService;
class ChatService;
class ChatSplitContext;
class CoalescedRun;
class DialogHost;
class OneShotTimer;
class Router;
class SnackBarHost;
class WindowControl;
struct VoiceParticipantsEvent;

// The list of the user's chats in the shell's left panel: cached rooms at once, the server's
// list as it comes, the kind chips and the name filter, the user search that starts direct chats,
// the new-group sheet and, as its second page, the channel browser. While it exists it has the
// chat list store keep the local message cache fresh: the room set, the prefetch of the first
// chats, and after every reconnect and every return of the window a sync of every cached chat.
class ChatListScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the desktop shell")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool chatReady READ chatReady NOTIFY chatReadyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(ChatRoomFilterModel *rooms READ rooms CONSTANT)
    Q_PROPERTY(bool emptyState READ emptyState NOTIFY listChanged)
    Q_PROPERTY(QString query READ query NOTIFY listChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    Q_PROPERTY(ChatUserListModel *searchResults READ searchResults CONSTANT)
    Q_PROPERTY(bool showContactResults READ showContactResults NOTIFY searchChanged)
    Q_PROPERTY(QString noContactsText READ noContactsText NOTIFY searchChanged)
    Q_PROPERTY(bool showContacts READ showContacts WRITE setShowContacts NOTIFY listChanged)
    Q_PROPERTY(bool showGroups READ showGroups WRITE setShowGroups NOTIFY listChanged)
    Q_PROPERTY(bool showEvents READ showEvents WRITE setShowEvents NOTIFY listChanged)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool animatePage READ animatePage NOTIFY animatePageChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(ChannelBrowserPanelState *channelBrowser READ channelBrowser CONSTANT)
    Q_PROPERTY(NewGroupSheetState *groupSheet READ groupSheet NOTIFY groupSheetChanged)

public:
    struct Dependencies
    {
        ChatService &chat;
        // The cached rooms, the stored room list and the background sync.
        ChatListStore &chatList;
        ChatPrefetchService &prefetch;
        Router &router;
        DialogHost &dialogs;
        SnackBarHost &snackBars;
        // Reports the window's return; none: a return does nothing.
        QPointer<WindowControl> window;
        // None outside the desktop split: opening a chat pushes its location.
        QPointer<ChatSplitContext> split;
        // The search timers of the page and of the new-group sheet.
        std::function<std::unique_ptr<OneShotTimer>()> makeTimer;
        // "Now" for the rows' time labels; none: the system's clock.
        ChatDates::Clock clock = {};
    };

    static constexpr std::chrono::milliseconds searchDelay{350};

    // Starts at once: cached rooms, the chat service, the room list.
    explicit ChatListScreenState(Dependencies deps, QObject *parent = nullptr);
    ~ChatListScreenState() override;

    bool loading() const { return m_loading; }
    bool chatReady() const { return m_chatReady; }
    QString errorText() const { return m_errorText; }
    ChatRoomFilterModel *rooms() { return &m_filtered; }
    ChatRoomListModel *allRooms() { return &m_rooms; }
    bool emptyState() const;
    QString query() const { return m_filtered.filter().query; }
    bool searching() const { return m_searching; }
    ChatUserListModel *searchResults() { return &m_searchResults; }
    bool showContactResults() const;
    QString noContactsText() const;
    bool showContacts() const { return m_filtered.filter().showContacts; }
    bool showGroups() const { return m_filtered.filter().showGroups; }
    bool showEvents() const { return m_filtered.filter().showEvents; }
    void setShowContacts(bool on);
    void setShowGroups(bool on);
    void setShowEvents(bool on);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    bool animatePage() const { return m_animatePage; }
    bool refreshing() const { return m_refreshing; }
    ChannelBrowserPanelState *channelBrowser() { return m_browser.get(); }
    NewGroupSheetState *groupSheet() { return m_groupSheet; }

    // Every change of the search field's text.
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void clearSearch();
    // A tap on a row.
    Q_INVOKABLE void openChat(const QString &chatId);
    // A tap on a found user: opens (or creates) the direct chat.
    Q_INVOKABLE void openSearchResult(const QString &userId);
    Q_INVOKABLE void newGroupChat();
    Q_INVOKABLE void closeGroupSheet();
    // The pull-down gesture.
    Q_INVOKABLE void refresh();
    // A back request: true when it slid back from the channel browser.
    Q_INVOKABLE bool handleBack();

    QCoro::Task<> runInit();
    QCoro::Task<> runOpenDirectChat(ChatUser user);
    QCoro::Task<> runCreateGroup(QString name, QStringList memberIds);
    QCoro::Task<> runRefresh();

signals:
    void loadingChanged();
    void chatReadyChanged();
    void errorTextChanged();
    void listChanged();
    void searchChanged();
    void currentPageChanged();
    void animatePageChanged();
    void refreshingChanged();
    void groupSheetChanged();
    // The view empties the search field and takes its focus.
    void searchCleared();

private:
    void subscribe();
    void setRooms(QList<ChatRoom> rooms);
    void onRooms(const QList<ChatRoom> &rooms);
    void onVoiceParticipants(const VoiceParticipantsEvent &update);
    // A live message: the room list changes; the program-wide writer stores the message.
    void onMessage(const ChatMessage &message);
    void onSocketConnect();
    void onResumed();
    void requestVoiceParticipants(const QList<ChatRoom> &rooms);
    void prefetchTopChats(const QList<ChatRoom> &rooms);
    void navigateToChat(const OpenChatArgs &args);
    void setFilter(ChatRoomFilterModel::Filter filter);
    QCoro::Task<> searchUsers();
    void setLoading(bool loading);
    void setSearching(bool searching);
    void setSearchResults(QList<ChatUser> users);

    Dependencies m_deps;
    ChatRoomListModel m_rooms{ChatDates(m_deps.clock)};
    ChatRoomFilterModel m_filtered{m_rooms};
    ChatUserListModel m_searchResults;
    std::unique_ptr<OneShotTimer> m_searchTimer;
    // Room-list fetches the page starts: one at a time, one more queued.
    CoalescedRun *m_roomFetches;
    std::unique_ptr<ChannelBrowserPanelState> m_browser;
    // Lives while the sheet is shown.
    QPointer<NewGroupSheetState> m_groupSheet;
    bool m_loading = true;
    bool m_chatReady = false;
    QString m_errorText;
    bool m_searching = false;
    // Bumped by every change of the search text: an answer for an older text is dropped.
    quint64 m_searchGeneration = 0;
    int m_currentPage = 0;
    bool m_animatePage = true;
    bool m_refreshing = false;
};
