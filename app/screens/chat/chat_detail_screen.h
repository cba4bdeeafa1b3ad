/*
 * Declares the details page's state object. QML reads it through properties: the constant ones
 * come from Inputs, the member sheet has its own signal, and all the others refresh on changed.
 * The page is built from the services it uses and the chat's route inputs. Its constructor starts
 * load, and load runs again whenever the member sheet reports a change.
 */
#pragma once

#include "models/chat_member.h"
#include "models/mutual_data.h"
#include "navigation/call_page_opener.h"
#include "screens/chat/member_sheet.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

class ChatListStore;
class ChatService;
class DialogHost;
class Preferences;
class Router;
class SnackBarHost;
struct PresenceEvent;

// The details page of one chat: notification level, members with roles, presence and travel,
// leaving; for a direct chat the partner and what the user shares with them.
class ChatDetailScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrl CONSTANT)
    Q_PROPERTY(QString chatType READ chatType CONSTANT)
    Q_PROPERTY(bool groupLike READ groupLike CONSTANT)
    Q_PROPERTY(bool showEventButton READ showEventButton CONSTANT)
    Q_PROPERTY(QString leaveSubtitle READ leaveSubtitle CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString notifLevel READ notifLevel NOTIFY changed)
    Q_PROPERTY(QString memberCountText READ memberCountText NOTIFY changed)
    // Rows: {id, name, displayName, avatarUrl, online, isMe, roleBadge, isOwner, presenceText, travelLabel}.
    Q_PROPERTY(QVariantList members READ memberRows NOTIFY changed)
    // The direct partner: {id, displayName, avatarUrl, online, isFriend}; empty without one.
    Q_PROPERTY(QVariantMap partner READ partner NOTIFY changed)
    Q_PROPERTY(bool mutualLoading READ mutualLoading NOTIFY changed)
    Q_PROPERTY(bool mutualLoaded READ mutualLoaded NOTIFY changed)
    // Rows: {id, name, avatarUrl}.
    Q_PROPERTY(QVariantList mutualGroups READ mutualGroups NOTIFY changed)
    Q_PROPERTY(QVariantList mutualEvents READ mutualEvents NOTIFY changed)
    // Rows: {id, name, avatarUrl}.
    Q_PROPERTY(QVariantList mutualFriends READ mutualFriends NOTIFY changed)
    // The open member sheet; none while closed.
    Q_PROPERTY(MemberSheetState *memberSheet READ memberSheet NOTIFY memberSheetChanged)

public:
    // The services the page uses. The references are stored, so each referenced object must
    // outlive the page; preferences may be null and is checked before every use.
    struct Dependencies
    {
        ChatService &chat;
        QPointer<Preferences> preferences;
        Router &router;
        DialogHost &dialogs;
        SnackBarHost &snackBars;
        // Leaves the chat and forgets its cached room, messages and sync cursor.
        ChatListStore &chatList;
        // None: the header's call button does nothing.
        CallPageOpener openCallPage = {};
        // The built-in super-administrator; empty: nobody.
        QString superAdminUserId;
    };

    // The route's values for the chat. chatType defaults to direct, and eventId is used only by
    // the event button and openEvent.
    struct Inputs
    {
        QString chatId;
        QString title;
        std::optional<QString> avatarUrl;
        QString chatType = QStringLiteral("direct");
        std::optional<QString> eventId;
    };

    // Connects to presence events and starts load before returning.
    ChatDetailScreenState(Dependencies dependencies, Inputs inputs, QObject *parent = nullptr);

    // Static: it needs only the member, so it can be called without a page.
    static std::optional<QString> travelLabel(const ChatMember &member);

    QString title() const { return m_inputs.title; }
    QString avatarUrl() const { return m_inputs.avatarUrl.value_or(QString()); }
    QString chatType() const { return m_inputs.chatType; }
    bool groupLike() const;
    bool showEventButton() const;
    QString leaveSubtitle() const;
    bool loading() const { return m_loading; }
    QString notifLevel() const { return m_notifLevel; }
    QString memberCountText() const;
    QVariantList memberRows() const;
    QVariantMap partner() const;
    bool mutualLoading() const { return m_mutualLoading; }
    // True once fetchMutual has returned data, even if every list in it is empty.
    bool mutualLoaded() const { return m_mutual.has_value(); }
    QVariantList mutualGroups() const;
    QVariantList mutualEvents() const;
    QVariantList mutualFriends() const;
    // Null while no sheet is open; earlier sheets stay alive as children of the page.
    MemberSheetState *memberSheet() const { return m_memberSheet; }
    // After load, the user's own row comes first.
    const QList<ChatMember> &members() const { return m_members; }
    // Stays "member" until load finds the user at the front of the list.
    QString myRole() const { return m_myRole; }
    bool isSuperAdmin() const { return m_isSuperAdmin; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void openEvent();
    Q_INVOKABLE void openCall();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void setNotifLevel(const QString &level);
    Q_INVOKABLE void openMember(const QString &memberId);
    Q_INVOKABLE void closeMemberSheet();
    Q_INVOKABLE void confirmLeave();
    Q_INVOKABLE void sendPartnerFriendRequest();
    Q_INVOKABLE void openMutualGroup(const QString &chatId);
    Q_INVOKABLE void openMutualEvent(const QString &chatId);

    // Public and rerunnable: the member sheet calls it after a change, and the newest run wins.
    QCoro::Task<> load();
    // The invokables start these and discard the task; each coroutine checks the page after every
    // await.
    QCoro::Task<> runLeave();
    QCoro::Task<> runPartnerFriendRequest();

signals:
    void changed();
    void memberSheetChanged();

private:
    // Updates a member's online flag from a presence event.
    void handlePresence(const PresenceEvent &presence);
    QString myUserId() const;
    // Points into m_members and stays valid only until the list is replaced.
    const ChatMember *partnerMember() const;
    void openMutualChat(const QList<MutualChat> &chats, const QString &chatId, const QString &chatType);

    Dependencies m_deps;
    Inputs m_inputs;
    QList<ChatMember> m_members;
    // True from construction until the first load applies its members.
    bool m_loading = true;
    // The id the current members were loaded for; empty before the first load.
    QString m_myUserId;
    QString m_notifLevel = QStringLiteral("default");
    QString m_myRole = QStringLiteral("member");
    bool m_isSuperAdmin = false;
    // Empty until a direct chat's mutual fetch returns data.
    std::optional<MutualData> m_mutual;
    bool m_mutualLoading = false;
    // The newest load wins.
    int m_generation = 0;
    // A weak pointer: it becomes null if the sheet is destroyed, and closeMemberSheet also clears
    // it.
    QPointer<MemberSheetState> m_memberSheet;
};
