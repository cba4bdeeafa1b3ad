/*
 * Implements the member sheet's state. The constructor fixes the role row once from the inputs.
 * Each invokable action starts a coroutine that awaits the chat service. The friend request and
 * role change first set a busy flag and emit changed. Every coroutine checks a QPointer before it
 * resumes work, because the sheet can be destroyed while a request is pending. Results reach the
 * UI through changed, closeRequested, a router push, the onChanged hook or a snack bar.
 */
#include "screens/chat/member_sheet.h"

#include "navigation/app_locations.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "services/chat/chat_service.h"

#include <QDebug>
#include <QPointer>

// m_roleRow is initialised after m_inputs because it is declared after it, so roleRowFor and
// isMe() read the moved-in inputs.
MemberSheetState::MemberSheetState(Dependencies dependencies, Inputs inputs, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_inputs(std::move(inputs)),
      m_roleRow(
          roleRowFor(m_inputs.myRole, m_inputs.isSuperAdmin, m_inputs.member.role, m_inputs.chatType, isMe()))
{}

// Example: an owner looking at a moderator in a group chat gets the removing row, which sets
// "member". A moderator looking at anyone gets none, since only the owner or the
// super-administrator may change roles. Direct chats, the viewer themself and the owner never get
// a row.
std::optional<MemberSheetState::RoleRow> MemberSheetState::roleRowFor(const QString &myRole,
                                                                      bool isSuperAdmin,
                                                                      const QString &memberRole,
                                                                      const QString &chatType, bool isMe)
{
    const bool groupLike = chatType == QLatin1StringView("group") || chatType == QLatin1StringView("event");
    const bool mayChange = myRole == QLatin1StringView("owner") || isSuperAdmin;
    if (isMe || !groupLike || !mayChange || memberRole == QLatin1StringView("owner"))
        return std::nullopt;
    if (memberRole == QLatin1StringView("moderator"))
        return RoleRow{QStringLiteral("Moderator-Rolle entziehen"), QStringLiteral("member")};
    return RoleRow{QStringLiteral("Zum Moderator ernennen"), QStringLiteral("moderator")};
}

// The returned task is dropped, so the call returns at once and the coroutine finishes on its own.
void MemberSheetState::sendFriendRequest()
{
    runFriendRequest();
}

void MemberSheetState::sendMessage()
{
    runSendMessage();
}

void MemberSheetState::changeRole()
{
    runChangeRole();
}

QCoro::Task<> MemberSheetState::runFriendRequest()
{
    // Blocks a second tap while sending and a repeat after success. Self and friends are never
    // offered a request.
    if (isMe() || m_sendingRequest || m_requestSent || isFriend())
        co_return;
    QPointer<MemberSheetState> self(this);
    m_sendingRequest = true;
    emit changed();
    const bool ok = co_await m_deps.chat.sendFriendRequest(m_inputs.member.id);
    // The sheet may have been destroyed during the wait; returning here leaves its members
    // untouched.
    if (!self)
        co_return;
    m_sendingRequest = false;
    // A refused request shows the row again, silently.
    m_requestSent = ok;
    emit changed();
}

QCoro::Task<> MemberSheetState::runSendMessage()
{
    // The sheet's state lives as long as the details page, which it checks after the wait.
    QPointer<MemberSheetState> self(this);
    // closeRequested is emitted before the wait, so the sheet closes at once whether or not a chat
    // comes back.
    emit closeRequested();
    const std::optional<QString> chatId = co_await m_deps.chat.openDirectChat(m_inputs.member.id);
    if (!self)
        co_return;
    // A missing chat only logs; the user sees no message.
    if (!chatId) {
        qDebug() << "[MemberSheet] no direct chat came back";
        co_return;
    }
    // Opens the direct chat with its type and the member's display name as the title.
    m_deps.router.push(
        AppLocations::chat(*chatId, {{QLatin1StringView("chatType"), QStringLiteral("direct")},
                                     {QLatin1StringView("title"), m_inputs.member.displayName}}));
}

QCoro::Task<> MemberSheetState::runChangeRole()
{
    // Without a row the viewer may not change this member. roleBusy keeps a second change from
    // starting while one runs.
    if (!m_roleRow || m_roleBusy)
        co_return;
    QPointer<MemberSheetState> self(this);
    m_roleBusy = true;
    emit changed();
    const bool ok =
        co_await m_deps.chat.setMemberRole(m_inputs.chatId, m_inputs.member.id, m_roleRow->newRole);
    if (!self)
        co_return;
    m_roleBusy = false;
    emit changed();
    // changed has already been emitted, so QML sees roleBusy false before the sheet closes. The
    // row itself is not recomputed, because it is fixed at construction.
    if (ok) {
        emit closeRequested();
        if (m_deps.onChanged)
            m_deps.onChanged();
        co_return;
    }
    // On failure the sheet stays open with the same row, so the user can try again.
    m_deps.snackBars.show(QStringLiteral("Fehler: Rolle konnte nicht geändert werden"), true);
}
