// The chat REST calls about users, the own account, friends, drinkers and gatherings.

#include "services/chat/chat_service.h"

#include "api/app_server.h"
#include "services/chat/chat_rest_readers.h"
#include "utils/json_fields.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// Builds "/users/<encoded id>", the base for the delete, mutual and profile routes.
QString userPath(const QString &userId)
{
    return QStringLiteral("/users/") + encodePathSegment(userId);
}

} // namespace

QCoro::Task<QList<ChatUser>> ChatService::searchUsers(QString query)
{
    // The query is sent as given, empty or untrimmed.
    QCoro::Task<RestAnswer> sending =
        sendRest({.path = QStringLiteral("/users/search"), .query = {{QStringLiteral("q"), query}}});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return {};
    co_return ChatRestReaders::list<ChatUser>(answer.result.jsonBody).value_or(QList<ChatUser>());
}

QCoro::Task<std::optional<OwnAccount>> ChatService::fetchMe()
{
    QCoro::Task<RestAnswer> sending = sendRest({.path = QStringLiteral("/me"), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    // A body that is not a JSON object is turned away here, so OwnAccount::fromJson only ever
    // receives an object.
    if (!answer.isOk() || !answer.result.jsonBody.isObject())
        co_return std::nullopt;
    co_return OwnAccount::fromJson(answer.result.jsonBody.toObject());
}

QCoro::Task<ApiResult<int>> ChatService::updateDisplayName(QString name)
{
    // The name is sent unchecked; the returned ApiResult carries the HTTP status on success.
    QCoro::Task<RestAnswer> sending = sendRest({.method = "PATCH",
                                                .path = QStringLiteral("/me"),
                                                .body = QJsonObject{{QStringLiteral("displayName"), name}},
                                                .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    if (!answer.usable())
        co_return ApiResult<int>::failure(QStringLiteral("Nicht angemeldet"));
    if (!answer.answered())
        co_return ApiResult<int>::failure(answer.result.error);
    // A refused name must not look saved.
    if (answer.result.status >= 400)
        co_return ApiResult<int>::failure(QStringLiteral("Serverfehler %1").arg(answer.result.status));
    co_return ApiResult<int>::success(answer.result.status);
}

QCoro::Task<std::optional<QString>> ChatService::uploadAvatar(QString filePath)
{
    // The upload goes through m_appServer.upload rather than sendRest, so this method does its own
    // token check, builds its own bearer header and repeats the session check after the answer.
    if (!ensureJwt())
        co_return std::nullopt;
    // The MIME type is always "image/jpeg" whatever the file is, and the file name sent is the
    // last part of the path.
    MultipartFileRequest request{
        .url = m_appServer.url(QStringLiteral("/users/avatar")),
        .bearerToken = m_token->toUtf8(),
        .fieldName = "avatar",
        .filePath = filePath,
        .fileName = QFileInfo(filePath).fileName(),
        .mimeType = "image/jpeg",
        .headersTimeout = m_timing.avatarHeadersTimeout,
    };
    const QPointer<ChatService> self(this);
    const quint64 epoch = m_sessionEpoch;
    QCoro::Task<MultipartAnswer> sending = m_appServer.upload(std::move(request));
    const MultipartAnswer answer = co_await sending;

    // A status of 0 means no HTTP answer came; the error is logged and nullopt is returned before
    // the session is even checked.
    if (answer.status == 0) {
        qDebug().noquote() << "[uploadAvatar] error:" << answer.error;
        co_return std::nullopt;
    }
    qDebug().noquote() << "[uploadAvatar] status=" + QString::number(answer.status) +
                              " body=" + QString::fromUtf8(answer.body);
    // Only status 200 from the session that is still current gives a URL; every other case gives
    // nullopt after the log line above.
    if (!self || epoch != self->m_sessionEpoch || answer.status != 200)
        co_return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &parseError);
    JsonFields fields(document.object());
    const std::optional<QString> avatarUrl = fields.optionalString({"avatarUrl"});
    // The field is read before this check, but its value is used only when the body parsed cleanly
    // as an object and the reader did not fail. For example, the body "[]" parses but is not an
    // object and gives nullopt.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || fields.failed()) {
        qDebug().noquote() << "[uploadAvatar] error: unreadable answer";
        co_return std::nullopt;
    }
    co_return avatarUrl;
}

QCoro::Task<bool> ChatService::deleteAccount(QString userId)
{
    QCoro::Task<RestAnswer> sending =
        sendRest({.method = "DELETE", .path = userPath(userId), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    // Any 2xx status counts as deleted, so a 204 gives true; a call that got no answer gives
    // false.
    co_return answer.answered() && answer.result.status >= 200 && answer.result.status < 300;
}

QCoro::Task<std::optional<MutualData>> ChatService::fetchMutual(QString userId)
{
    QCoro::Task<RestAnswer> sending =
        sendRest({.path = userPath(userId) + QStringLiteral("/mutual"), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return std::nullopt;
    co_return ChatRestReaders::object<MutualData>(answer.result.jsonBody);
}

QCoro::Task<std::optional<ChatUserProfile>> ChatService::fetchUserProfile(QString userId)
{
    QCoro::Task<RestAnswer> sending =
        sendRest({.path = userPath(userId) + QStringLiteral("/profile"), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return std::nullopt;
    co_return ChatRestReaders::object<ChatUserProfile>(answer.result.jsonBody);
}

QCoro::Task<bool> ChatService::sendFriendRequest(QString targetUserId)
{
    // Uses the same trimming and self check as openDirectChat, but leaves the token to the load
    // guard in sendRest rather than checking it here.
    const QString target = targetUserId.trimmed();
    if (target.isEmpty())
        co_return false;
    // No friendship with oneself.
    const QString self = m_currentUserId.value_or(QString()).trimmed();
    if (!self.isEmpty() && self == target)
        co_return false;
    QCoro::Task<bool> sending = sendStatusOnly({.method = "POST",
                                                .path = QStringLiteral("/friends/request"),
                                                .body = QJsonObject{{QStringLiteral("targetUserId"), target}},
                                                .guard = TokenGuard::load});
    co_return co_await sending;
}

QCoro::Task<std::optional<FriendOverview>> ChatService::fetchFriendsOverview()
{
    QCoro::Task<RestAnswer> sending =
        sendRest({.path = QStringLiteral("/friends/overview"), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return std::nullopt;
    co_return ChatRestReaders::object<FriendOverview>(answer.result.jsonBody);
}

QCoro::Task<std::optional<GatheringChatSession>> ChatService::openGatheringChat(QString gatheringId)
{
    QCoro::Task<RestAnswer> sending = sendRest(
        {.method = "POST",
         .path = QStringLiteral("/gatherings/") + encodePathSegment(gatheringId) + QStringLiteral("/chat"),
         .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return std::nullopt;
    co_return ChatRestReaders::object<GatheringChatSession>(answer.result.jsonBody);
}

QCoro::Task<std::optional<QList<RecentDrinker24h>>> ChatService::fetchRecentDrinkers24hSafe()
{
    // This call has its own timeout, m_timing.drinkersTimeout, rather than the default request
    // timeout.
    QCoro::Task<RestAnswer> sending = sendRest({.path = QStringLiteral("/drinkers-24h"),
                                                .guard = TokenGuard::load,
                                                .timeout = m_timing.drinkersTimeout});
    const RestAnswer answer = co_await sending;
    const QJsonValue &json = answer.result.jsonBody;
    // Only an answer that is no JSON at all fails; any other shape is an empty list.
    if (!answer.isOk() || !(json.isArray() || json.isObject()))
        co_return std::nullopt;
    // A JSON object that was read successfully gives an empty list, not nullopt, so callers can
    // keep nullopt for real failures.
    if (!json.isArray())
        co_return QList<RecentDrinker24h>();
    // Each entry of the array is read as a RecentDrinker24h through objectEntries.
    co_return ChatRestReaders::objectEntries<RecentDrinker24h>(json.toArray());
}
