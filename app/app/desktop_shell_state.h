#pragma once

#include "app/rail_destination_model.h"
#include "app/shell_chat_state.h"
#include "models/open_chat_args.h"
#include "navigation/app_locations.h"
#include "navigation/chat_split_context.h"
#include "widgets/chat_members_panel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <optional>

class ChatListScreenState;
class ChatService;
class EventsScreenState;
class DesktopAuth;
class DialogHost;
class LocalSession;
class OAuthService;
class Preferences;
class ProviderContainer;
class RadioFullPlayerState;
class Router;
class SnackBarHost;

// The rules of the desktop shell around the shell pages: the rail's selection, the left panel's
// mode and the locations it opens, the right panel's mode, sign-out, and what starts once the
// shell has been drawn. Lives while shell pages are shown.
class DesktopShellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view while the shell is shown")
    Q_PROPERTY(QString path READ path NOTIFY pathChanged)
    Q_PROPERTY(RailDestinationModel *destinations READ destinations CONSTANT)
    Q_PROPERTY(QString activeChatId READ activeChatIdText NOTIFY pathChanged)
    Q_PROPERTY(bool showEventsList READ showEventsList NOTIFY pathChanged)
    Q_PROPERTY(QString selectedEventSlug READ selectedEventSlugText NOTIFY pathChanged)
    Q_PROPERTY(RightPanelMode rightPanelMode READ rightPanelMode NOTIFY pathChanged)
    Q_PROPERTY(QString ownName READ ownName NOTIFY ownNameChanged)
    Q_PROPERTY(QString settingsTooltip READ settingsTooltip CONSTANT)
    Q_PROPERTY(QString logoutTooltip READ logoutTooltip CONSTANT)
    Q_PROPERTY(QString runningCallsTitle READ runningCallsTitle CONSTANT)
    Q_PROPERTY(QString noRunningCallsText READ noRunningCallsText CONSTANT)
    Q_PROPERTY(QString contextText READ contextText CONSTANT)
    // The server no longer takes the session: the shell's lasting bar with "Neu anmelden".
    Q_PROPERTY(bool sessionRefused READ sessionRefused NOTIFY sessionRefusedChanged)
    // The left panel's chat list; none while it shows the events list.
    Q_PROPERTY(ChatListScreenState *chatList READ chatList NOTIFY chatListChanged)
    // The rail's chat badges and the right panel's calls.
    Q_PROPERTY(ShellChatState *chats READ chats CONSTANT)
    // The active chat's members in the right panel.
    Q_PROPERTY(ChatMembersPanelState *membersPanel READ membersPanel CONSTANT)
    // The left panel's events list; none while it shows the chat list.
    Q_PROPERTY(EventsScreenState *eventsList READ eventsList NOTIFY eventsListChanged)
    // The full radio player over the window; none while it is closed.
    Q_PROPERTY(RadioFullPlayerState *player READ player NOTIFY playerChanged)
    Q_MOC_INCLUDE("screens/chat/chat_list_screen.h")
    Q_MOC_INCLUDE("screens/events/events_screen.h")
    Q_MOC_INCLUDE("widgets/radio_full_player.h")

public:
    enum class RightPanelMode {
        // "/" without an active chat: the running calls of the user's chats.
        RunningCalls,
        // The active chat's call card and members.
        ActiveChat,
        // Anything else.
        Context,
    };
    Q_ENUM(RightPanelMode)

    struct Dependencies
    {
        Router &router;
        DialogHost &dialogs;
        SnackBarHost &snackBars;
        DesktopAuth &auth;
        QPointer<Preferences> preferences;
        ProviderContainer &container;
        ChatService &chat;
        OAuthService &oauth;
        // Makes the chat list of the left panel's chat mode; none: the panel stays empty.
        std::function<ChatListScreenState *(ChatSplitContext &split, QObject *parent)> makeChatList = {};
        // Opens a chat's call page; none: the right panel's join does nothing.
        CallPageOpener openCallPage = {};
        // Shows a member's profile sheet; none: the members panel's rows do nothing.
        ProfileSheetOpener showProfileSheet = {};
        // Makes the events list of the left panel's events mode, selecting through `shell`; none:
        // the panel stays empty.
        std::function<EventsScreenState *(DesktopShellState &shell, QObject *parent)> makeEventsList = {};
        // Says whether the server refused the session; none: it never did.
        QPointer<LocalSession> session = {};
        // How many texts the offline queue holds; none: it holds none.
        std::function<qsizetype()> queuedTexts = {};
    };

    explicit DesktopShellState(Dependencies dependencies, QObject *parent = nullptr);

    // The rules, by path.
    static int selectedIndexFor(const QString &path);
    static std::optional<QString> activeChatIdFromPath(const QString &path);
    static bool showEventsListFor(const QString &path);
    static std::optional<QString> selectedEventSlugFor(const QString &path);
    static RightPanelMode rightPanelModeFor(const QString &path);
    static QString openChatLocation(const OpenChatArgs &args) { return AppLocations::chat(args); }

    QString path() const;
    int selectedIndex() const { return selectedIndexFor(path()); }
    // The rail, its selection following the path.
    RailDestinationModel *destinations() { return &m_destinations; }
    QString activeChatIdText() const { return activeChatIdFromPath(path()).value_or(QString()); }
    bool showEventsList() const { return showEventsListFor(path()); }
    QString selectedEventSlugText() const { return selectedEventSlugFor(path()).value_or(QString()); }
    RightPanelMode rightPanelMode() const { return rightPanelModeFor(path()); }
    QString ownName() const { return m_ownName; }
    static QString settingsTooltip() { return QStringLiteral("Einstellungen"); }
    static QString logoutTooltip() { return QStringLiteral("Abmelden"); }
    static QString runningCallsTitle() { return QStringLiteral("Laufende Gespräche"); }
    static QString noRunningCallsText()
    {
        return QStringLiteral("Aktuell laufen keine Gespräche in deinen Kanälen.");
    }
    static QString contextText() { return QStringLiteral("Kontextbereich"); }
    ChatListScreenState *chatList() const { return m_chatList; }
    ChatSplitContext *chatSplit() { return &m_chatSplit; }
    ShellChatState *chats() { return &m_chats; }
    ChatMembersPanelState *membersPanel() { return &m_membersPanel; }
    RadioFullPlayerState *player() const { return m_player; }
    bool playerOpen() const { return m_player != nullptr; }
    EventsScreenState *eventsList() const { return m_eventsList; }

    Q_INVOKABLE void selectDestination(int index);
    Q_INVOKABLE void openSettings();
    // The chat list's `onOpenChat`.
    void openChat(const OpenChatArgs &args);
    // The events list's `onSelect`.
    Q_INVOKABLE void selectEvent(const QString &slugOrId);
    Q_INVOKABLE void confirmLogout();
    bool sessionRefused() const;
    // The bar's "Neu anmelden": asks first when unsent texts would be lost, then signs out and
    // opens the QR sign-in.
    Q_INVOKABLE void signInAgain();
    // The mini player's tap: opens the full player; nothing while it is open.
    Q_INVOKABLE void openPlayer();
    // Reads the session once the shell has been drawn and starts what needs it.
    Q_INVOKABLE void afterFirstFrame();

    QCoro::Task<> runLogout();
    QCoro::Task<> runSignInAgain();

signals:
    void pathChanged();
    void ownNameChanged();
    void chatListChanged();
    void playerChanged();
    void eventsListChanged();
    void sessionRefusedChanged();

private:
    // Sign-out, then the QR sign-in; a second call while one runs changes nothing.
    QCoro::Task<> signOutToQrLogin();
    void startChatService();
    // The player has slid out: it goes.
    void playerClosed();
    // The chat list lives while the left panel is in chat mode, the events list while it is in
    // events mode.
    void followLeftPanelMode();
    // The right panel's call card and members follow the active chat.
    void followActiveChat();

    Dependencies m_deps;
    RailDestinationModel m_destinations;
    QString m_ownName;
    ChatSplitContext m_chatSplit{m_deps.router};
    ShellChatState m_chats;
    ChatMembersPanelState m_membersPanel;
    // A child; none outside chat mode.
    ChatListScreenState *m_chatList = nullptr;
    // A child; goes with the shell.
    RadioFullPlayerState *m_player = nullptr;
    // A child; none outside events mode.
    EventsScreenState *m_eventsList = nullptr;
    bool m_signingOut = false;
};
