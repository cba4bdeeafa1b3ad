/*
 * Declares the `of` overloads that turn each chat service result type into a short text. It also
 * defines two `await` helpers that run a call and return that text. Together they let a test table
 * state the expected outcome of each call as a single string. A call whose result type has no `of`
 * overload does not compile. A call without a result uses the separate `Task<>` overload.
 */
#pragma once

#include "api/api_result.h"
#include "models/chat_action_result.h"
#include "models/chat_member.h"
#include "models/chat_message.h"
#include "models/chat_room.h"
#include "models/chat_user.h"
#include "models/chat_user_profile.h"
#include "models/friend_overview.h"
#include "models/gathering_chat_session.h"
#include "models/leave_group_result.h"
#include "models/message_reaction_detail.h"
#include "models/mutual_data.h"
#include "models/own_account.h"
#include "models/public_channel.h"
#include "models/recent_drinker24h.h"
#include "models/streamer_info.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QMap>

#include <optional>

// Short texts of the chat service's results, so that a table of calls can name what each
// returns in one column.
namespace ChatRestText {

QString of(bool value);
QString of(const QList<ChatRoom> &rooms);
QString of(const std::optional<ChatRoom> &room);
QString of(const QList<ChatMessage> &messages);
QString of(const QList<ChatMember> &members);
QString of(const QList<MessageReactionDetail> &reactions);
QString of(const ChatActionResult &result);
QString of(const std::optional<QString> &text);
QString of(const LeaveGroupResult &result);
QString of(const QList<PublicChannel> &channels);
QString of(const QList<ChatUser> &users);
QString of(const std::optional<OwnAccount> &me);
QString of(const ApiResult<int> &result);
QString of(const std::optional<MutualData> &mutual);
QString of(const std::optional<ChatUserProfile> &profile);
QString of(const std::optional<FriendOverview> &overview);
QString of(const std::optional<GatheringChatSession> &session);
QString of(const std::optional<QList<RecentDrinker24h>> &drinkers);
QString of(const QList<StreamerInfo> &streamers);
QString of(const QMap<QString, QString> &webhooks);

// Awaits a call and describes its result; a call without result reads "done".
template <typename T> QCoro::Task<QString> await(QCoro::Task<T> call)
{
    // The `of` overload is chosen from `T` at compile time. `co_await` suspends this coroutine
    // until the call's task has finished.
    const T value = co_await call;
    co_return of(value);
}

// This non-template overload is preferred for `Task<>`, whose `co_await` yields no value that the
// template could bind to `value`.
inline QCoro::Task<QString> await(QCoro::Task<> call)
{
    co_await call;
    co_return QStringLiteral("done");
}

} // namespace ChatRestText
