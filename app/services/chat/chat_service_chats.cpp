// The chat REST calls about chats and their messages, members and public channels.

#include "services/chat/chat_service.h"

#include "services/chat/chat_rest_readers.h"
#include "services/chat/notif_prefs.h"
#include "services/media/avatar_cache_manager.h"
#include "utils/json_fields.h"

namespace {

// Shared by the message-list route and messagePath, so both build the same "/messages" segment.
const QString messagesSegment = QStringLiteral("/messages");

// Every chat route in this file starts from this prefix, with the chat id passed through
// encodePathSegment before it is appended.
QString chatPath(const QString &chatId)
{
    return QStringLiteral("/chats/") + encodePathSegment(chatId);
}

// Gives chatPath(chatId) followed by "/messages/" and the encoded message id; the reaction, edit
// and delete calls all build on it.
QString messagePath(const QString &chatId, const QString &messageId)
{
    return chatPath(chatId) + messagesSegment + QLatin1Char('/') + encodePathSegment(messageId);
}

// The answer's "chatId" when it is a text.
std::optional<QString> chatIdOf(const QJsonValue &json)
{
    // QJsonValue::toObject turns a body that is not an object into an empty object, so such an
    // answer gives no id rather than an error, and only the lookup of "chatId" decides the result.
    JsonFields fields(json.toObject());
    return fields.optionalString({"chatId"});
}

} // namespace

QCoro::Task<QList<ChatRoom>> ChatService::fetchChats()
{
    QCoro::Task<RestAnswer> sending = sendRest({.path = QStringLiteral("/chats")});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return {};
    // A readable but empty list still goes on to be published and cached; only a failed request or
    // an unreadable body skips both steps and returns an empty list.
    std::optional<QList<ChatRoom>> rooms = ChatRestReaders::list<ChatRoom>(answer.result.jsonBody);
    if (!rooms)
        co_return {};
    // Both steps get the same parsed list; a failed fetch never clears the rooms published earlier
    // or the cached notification flags.
    publishRooms(*rooms);
    cacheNotificationMeta(*rooms);
    co_return *rooms;
}

void ChatService::cacheNotificationMeta(const QList<ChatRoom> &rooms)
{
    // Without a preferences store no flags are cached, but fetchChats still publishes and returns
    // the rooms.
    if (!m_preferences)
        return;
    // The store batches its writes: a long room list still costs one file write.
    NotifPrefs prefs(*m_preferences);
    // Each room stores its id together with its global and public flags.
    for (const ChatRoom &room : rooms)
        prefs.setChatMetaFlags(room.id, room.isGlobal, room.isPublic);
}

// Returns nullopt both when the request fails and when the body cannot be read as a room, so a
// caller cannot tell these cases apart.
QCoro::Task<std::optional<ChatRoom>> ChatService::fetchChatDetail(QString chatId)
{
    QCoro::Task<RestAnswer> sending = sendRest({.path = chatPath(chatId)});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return std::nullopt;
    co_return ChatRestReaders::object<ChatRoom>(answer.result.jsonBody);
}

QCoro::Task<QList<ChatMessage>> ChatService::fetchMessages(QString chatId, std::optional<QString> before,
                                                           int limit)
{
    QueryItems query;
    // Without a cursor the query holds only the limit. For example, before "m1" and limit 50 give
    // the query before=m1 and limit=50; the limit is sent as given, with no clamping.
    if (before)
        query.append({QStringLiteral("before"), *before});
    query.append({QStringLiteral("limit"), QString::number(limit)});
    // A timeout of 0ms makes sendRest fall back to m_timing.requestTimeout, because it only uses a
    // request timeout that is above zero.
    QCoro::Task<QList<ChatMessage>> fetching = fetchMessageList(std::move(chatId), std::move(query), 0ms);
    co_return co_await fetching;
}

QCoro::Task<QList<ChatMessage>> ChatService::fetchMessagesSince(QString chatId, QString since)
{
    // The limit here is fixed at 500 whatever the caller needs, and this call gets its own
    // timeout, m_timing.messagesSinceTimeout, in place of the default request timeout.
    QueryItems query{{QStringLiteral("since"), since}, {QStringLiteral("limit"), QStringLiteral("500")}};
    QCoro::Task<QList<ChatMessage>> fetching =
        fetchMessageList(std::move(chatId), std::move(query), m_timing.messagesSinceTimeout);
    co_return co_await fetching;
}

// Shared by both message fetches. A failed request and an unreadable body both come back as an
// empty list, the same as a chat with no messages.
QCoro::Task<QList<ChatMessage>> ChatService::fetchMessageList(QString chatId, QueryItems query,
                                                              std::chrono::milliseconds timeout)
{
    QCoro::Task<RestAnswer> sending =
        sendRest({.path = chatPath(chatId) + messagesSegment, .query = std::move(query), .timeout = timeout});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return {};
    co_return ChatRestReaders::list<ChatMessage>(answer.result.jsonBody).value_or(QList<ChatMessage>());
}

QCoro::Task<QList<ChatMember>> ChatService::fetchMembers(QString chatId)
{
    QCoro::Task<RestAnswer> sending = sendRest({.path = chatPath(chatId) + QStringLiteral("/members")});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return {};
    std::optional<QList<ChatMember>> members = ChatRestReaders::list<ChatMember>(answer.result.jsonBody);
    if (!members)
        co_return {};
    // Avatars are tracked only for a list that was read successfully; a failed fetch leaves the
    // avatar cache as it was.
    if (m_avatars) {
        // Not awaited: the members are shown while the avatar cache catches up.
        for (const ChatMember &member : std::as_const(*members))
            m_avatars->track(member.id, member.avatarUrl);
    }
    co_return *members;
}

QCoro::Task<QList<MessageReactionDetail>> ChatService::fetchMessageReactions(QString chatId,
                                                                             QString messageId)
{
    // With TokenGuard::load, sendRest first calls ensureJwt and returns an answer that was never
    // sent if that call fails.
    QCoro::Task<RestAnswer> sending = sendRest(
        {.path = messagePath(chatId, messageId) + QStringLiteral("/reactions"), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return {};
    JsonFields fields(answer.result.jsonBody.toObject());
    // SkipOthers is passed for the entries of "reactions"; whatever the rule lets through, a
    // reader failure caught by the next check drops the whole list.
    QList<MessageReactionDetail> reactions =
        fields.records<MessageReactionDetail>({"reactions"}, JsonFields::ListRule::SkipOthers);
    // If reading the fields failed, the call returns an empty list rather than a partial one.
    if (fields.failed())
        co_return {};
    co_return reactions;
}

QCoro::Task<bool> ChatService::editMessage(QString chatId, QString messageId, QString body)
{
    // The result is true only when the answer passes isOk; the edited message itself is not
    // returned.
    QCoro::Task<bool> sending = sendStatusOnly({.method = "PATCH",
                                                .path = messagePath(chatId, messageId),
                                                .body = QJsonObject{{QStringLiteral("body"), body}}});
    co_return co_await sending;
}

QCoro::Task<ChatActionResult> ChatService::deleteMessage(QString chatId, QString messageId)
{
    // Built before the request and returned when the answer is not usable; the status 401 here is
    // set by this code, not taken from the server.
    const ChatActionResult signedOut{
        .ok = false, .statusCode = 401, .error = QStringLiteral("Nicht eingeloggt")};
    QCoro::Task<RestAnswer> sending =
        sendRest({.method = "DELETE", .path = messagePath(chatId, messageId), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    // A session that ended meanwhile counts as none.
    if (!answer.usable())
        co_return signedOut;
    // A statusCode of nullopt marks the case where no HTTP answer arrived at all, which keeps it
    // apart from any status the server sent.
    if (!answer.answered())
        co_return ChatActionResult{
            .ok = false, .statusCode = std::nullopt, .error = QStringLiteral("Netzwerkfehler")};
    const int status = answer.result.status;
    // Only exactly 200 counts as deleted. A 204, for example, falls through to the error path and
    // gives ok false, status 204, forbidden false, with the error empty when the body is empty.
    if (status == 200)
        co_return ChatActionResult{.ok = true, .statusCode = 200, .error = std::nullopt};

    // The error text comes from the JSON "error" field when there is one, and otherwise from the
    // raw body read as UTF-8. For example, a 500 with the plain-text body "boom" gives the error
    // "boom".
    std::optional<QString> error = JsonFields(answer.result.jsonBody.toObject()).optionalTextForm({"error"});
    if (!error && !answer.result.body.isEmpty())
        error = QString::fromUtf8(answer.result.body);
    // forbidden is true only for status 403, so callers can treat a refused delete apart from
    // other failures.
    co_return ChatActionResult{.ok = false, .statusCode = status, .forbidden = status == 403, .error = error};
}

QCoro::Task<std::optional<QString>> ChatService::openDirectChat(QString targetUserId)
{
    // Both ids are trimmed before they are compared, so " u1 " and "u1" count as the same user. An
    // empty target returns nullopt without sending anything.
    const QString target = targetUserId.trimmed();
    if (target.isEmpty())
        co_return std::nullopt;
    // No chat with oneself.
    const QString self = m_currentUserId.value_or(QString()).trimmed();
    // An unknown own id, which trims to empty, skips the self check. A missing held token ends the
    // call here even though requestDirectChat would try to load one through ensureJwt.
    if ((!self.isEmpty() && self == target) || !m_token)
        co_return std::nullopt;
    QCoro::Task<std::optional<RequestResult>> sending = requestDirectChat(target);
    const std::optional<RequestResult> answer = co_await sending;
    // Only status 200 gives a chat id; any other status, 201 included, gives nullopt.
    if (!answer || !answer->answered || answer->status != 200)
        co_return std::nullopt;
    co_return chatIdOf(answer->jsonBody);
}

// Returns the raw RequestResult so callers can look at the status and body themselves; nullopt
// comes back only when the answer is not usable. The target is trimmed again for callers that come
// here directly.
QCoro::Task<std::optional<RequestResult>> ChatService::requestDirectChat(QString targetUserId,
                                                                         std::chrono::milliseconds timeout)
{
    QCoro::Task<RestAnswer> sending =
        sendRest({.method = "POST",
                  .path = QStringLiteral("/chats/direct"),
                  .body = QJsonObject{{QStringLiteral("targetUserId"), targetUserId.trimmed()}},
                  .guard = TokenGuard::load,
                  .timeout = timeout});
    const RestAnswer answer = co_await sending;
    if (!answer.usable())
        co_return std::nullopt;
    co_return answer.result;
}

QCoro::Task<std::optional<QString>> ChatService::createGroup(QString name, QStringList memberIds)
{
    // The name and the member ids are sent exactly as given, with no trimming, emptiness check or
    // removal of duplicates.
    QCoro::Task<RestAnswer> sending =
        sendRest({.method = "POST",
                  .path = QStringLiteral("/chats/group"),
                  .body = QJsonObject{{QStringLiteral("name"), name},
                                      {QStringLiteral("memberIds"), QJsonArray::fromStringList(memberIds)}}});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return std::nullopt;
    co_return chatIdOf(answer.result.jsonBody);
}

QCoro::Task<LeaveGroupResult> ChatService::leaveGroupDetailed(QString chatId)
{
    QCoro::Task<RestAnswer> sending = sendRest(
        {.method = "DELETE", .path = chatPath(chatId) + QStringLiteral("/leave"), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    // A session that ended meanwhile counts as none.
    if (!answer.usable())
        co_return LeaveGroupResult{.ok = false,
                                   .message = QStringLiteral("Nicht angemeldet. Bitte erneut einloggen."),
                                   .statusCode = std::nullopt};
    if (!answer.answered())
        co_return LeaveGroupResult{.ok = false,
                                   .message = QStringLiteral("Netzwerkfehler beim Verlassen der Gruppe."),
                                   .statusCode = std::nullopt};

    const int status = answer.result.status;
    const JsonFields fields(answer.result.jsonBody.toObject());
    if (status == 200) {
        // A successful leave starts a refresh of the chat list so the group drops out of it.
        startFetchChats();
        co_return LeaveGroupResult{
            .ok = true, .message = QStringLiteral("Gruppe wurde verlassen."), .statusCode = 200};
    }
    // A 400 whose "error" is exactly "Not a member" counts as success, because the user is already
    // out of the group; the list is refreshed as well and statusCode keeps the 400. Any other
    // spelling of the error falls through to the failure below.
    if (status == 400 && fields.first({"error"}) == QJsonValue(QStringLiteral("Not a member"))) {
        startFetchChats();
        co_return LeaveGroupResult{.ok = true,
                                   .message = QStringLiteral("Du warst bereits nicht mehr in der Gruppe."),
                                   .statusCode = 400};
    }
    // For example, a 403 with no "error" field gives "Verlassen fehlgeschlagen (HTTP 403).", while
    // an error of "Forbidden" gives "Verlassen fehlgeschlagen: Forbidden".
    const QString reason = fields.textForm({"error"}).trimmed();
    co_return LeaveGroupResult{
        .ok = false,
        .message = reason.isEmpty() ? QStringLiteral("Verlassen fehlgeschlagen (HTTP %1).").arg(status)
                                    : QStringLiteral("Verlassen fehlgeschlagen: ") + reason,
        .statusCode = status};
}

QCoro::Task<bool> ChatService::setMemberRole(QString chatId, QString userId, QString role)
{
    // The user id is encoded as its own path segment, and the role text is sent unchecked.
    QCoro::Task<bool> sending = sendStatusOnly({.method = "PUT",
                                                .path = chatPath(chatId) + QStringLiteral("/members/") +
                                                        encodePathSegment(userId) + QStringLiteral("/role"),
                                                .body = QJsonObject{{QStringLiteral("role"), role}}});
    co_return co_await sending;
}

QCoro::Task<QList<PublicChannel>> ChatService::fetchPublicChannels(std::optional<QString> parentId)
{
    QueryItems query;
    // A parent id that is missing, empty or only whitespace leaves the parameter out, so "  "
    // lists the same channels as no parent at all.
    const QString parent = parentId.value_or(QString()).trimmed();
    if (!parent.isEmpty())
        query.append({QStringLiteral("parentId"), parent});
    QCoro::Task<RestAnswer> sending = sendRest(
        {.path = QStringLiteral("/public-channels"), .query = std::move(query), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return {};
    co_return ChatRestReaders::list<PublicChannel>(answer.result.jsonBody).value_or(QList<PublicChannel>());
}

QCoro::Task<bool> ChatService::joinPublicChannel(QString chatId)
{
    // The join call uses TokenGuard::load, so sendRest tries ensureJwt first and a failure there
    // sends nothing and gives false.
    QCoro::Task<bool> sending = sendStatusOnly(
        {.method = "POST", .path = chatPath(chatId) + QStringLiteral("/join"), .guard = TokenGuard::load});
    const bool joined = co_await sending;
    // A true answer comes only from the session that is still current.
    if (joined)
        startFetchChats();
    co_return joined;
}
