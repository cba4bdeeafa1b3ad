/*
 * Declares the QML-facing state of the member sheet. The chat details build it from references to
 * the chat service, router and snack bar host, plus a snapshot of the member and of the viewer's
 * standing. Most properties are CONSTANT and derived from that snapshot. Only the three progress
 * flags change, and all of them are announced by the single changed signal. The role row is
 * computed once, through the static roleRowFor. The invokable actions start public coroutine
 * methods, which a caller can also co_await directly.
 */
#pragma once

#include "models/chat_member.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <functional>
#include <optional>

class ChatService;
class Router;
class SnackBarHost;

// The member sheet of the chat details: a friend request, a direct message and, for the chat's
// owner and the super-administrator, giving or taking the moderator role.
class MemberSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the chat details")
    Q_PROPERTY(QString memberId READ memberId CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrl CONSTANT)
    Q_PROPERTY(bool online READ online CONSTANT)
    Q_PROPERTY(bool isMe READ isMe CONSTANT)
    Q_PROPERTY(bool isFriend READ isFriend CONSTANT)
    Q_PROPERTY(bool sendingRequest READ sendingRequest NOTIFY changed)
    Q_PROPERTY(bool requestSent READ requestSent NOTIFY changed)
    Q_PROPERTY(bool roleBusy READ roleBusy NOTIFY changed)
    Q_PROPERTY(bool hasRoleRow READ hasRoleRow CONSTANT)
    Q_PROPERTY(QString roleRowText READ roleRowText CONSTANT)
    // Taking the role away rather than giving it.
    Q_PROPERTY(bool roleRowRemoves READ roleRowRemoves CONSTANT)

public:
    // Pairs the German button text with the role that is sent; roleRowRemoves reads newRole.
    struct RoleRow
    {
        QString text;
        // The role the row sets.
        QString newRole;
        bool operator==(const RoleRow &) const = default;
    };

    // Held by reference: the service, router and snack bar host must outlive this object.
    struct Dependencies
    {
        ChatService &chat;
        Router &router;
        SnackBarHost &snackBars;
        // Called after a successful role change.
        std::function<void()> onChanged;
    };

    // A snapshot taken at construction. Nothing here updates it, which is why the properties
    // derived from it are CONSTANT.
    struct Inputs
    {
        ChatMember member;
        QString myUserId;
        QString myRole;
        bool isSuperAdmin = false;
        QString chatId;
        QString chatType;
    };

    MemberSheetState(Dependencies dependencies, Inputs inputs, QObject *parent = nullptr);

    // The role row for a member, or none.
    static std::optional<RoleRow> roleRowFor(const QString &myRole, bool isSuperAdmin,
                                             const QString &memberRole, const QString &chatType, bool isMe);

    QString memberId() const { return m_inputs.member.id; }
    QString displayName() const { return m_inputs.member.displayName; }
    // A missing avatar reaches QML as an empty string.
    QString avatarUrl() const { return m_inputs.member.avatarUrl.value_or(QString()); }
    bool online() const { return m_inputs.member.online; }
    bool isMe() const { return m_inputs.member.id == m_inputs.myUserId; }
    bool isFriend() const { return m_inputs.member.isFriend; }
    bool sendingRequest() const { return m_sendingRequest; }
    bool requestSent() const { return m_requestSent; }
    bool roleBusy() const { return m_roleBusy; }
    bool hasRoleRow() const { return m_roleRow.has_value(); }
    QString roleRowText() const { return m_roleRow ? m_roleRow->text : QString(); }
    // True exactly when the row sets the plain "member" role.
    bool roleRowRemoves() const { return m_roleRow && m_roleRow->newRole == QLatin1StringView("member"); }

    Q_INVOKABLE void sendFriendRequest();
    Q_INVOKABLE void sendMessage();
    Q_INVOKABLE void changeRole();

    // Awaitable forms of the three actions; the invokables above start them and drop the task.
    QCoro::Task<> runFriendRequest();
    QCoro::Task<> runSendMessage();
    QCoro::Task<> runChangeRole();

signals:
    // The one notifier for sendingRequest, requestSent and roleBusy.
    void changed();
    // The sheet closes itself.
    void closeRequested();

private:
    Dependencies m_deps;
    Inputs m_inputs;
    // Fixed at construction. It must stay declared after m_inputs, which its initialiser reads.
    std::optional<RoleRow> m_roleRow;
    bool m_sendingRequest = false;
    bool m_requestSent = false;
    bool m_roleBusy = false;
};
