// The chat REST calls about the radio's streamers and their administration.

#include "services/chat/chat_service.h"

#include "services/chat/chat_rest_readers.h"
#include "utils/json_fields.h"

namespace {

// The id is a number, so it is added without encoding. For example, ("/streamers/", 42,
// "/subscribe") gives "/streamers/42/subscribe".
QString streamerPath(const char *base, qint64 streamerId, const char *action)
{
    return QString::fromLatin1(base) + QString::number(streamerId) + QString::fromLatin1(action);
}

} // namespace

QCoro::Task<QList<StreamerInfo>> ChatService::fetchStreamers()
{
    // With TokenGuard::none, sendRest skips both token checks; jsonHeaders still adds the
    // Authorization header whenever a token is held.
    QCoro::Task<RestAnswer> sending =
        sendRest({.path = QStringLiteral("/streamers"), .guard = TokenGuard::none});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return {};
    co_return ChatRestReaders::list<StreamerInfo>(answer.result.jsonBody).value_or(QList<StreamerInfo>());
}

QCoro::Task<bool> ChatService::subscribeStreamer(qint64 streamerId)
{
    // Subscribing and unsubscribing share this path and differ only in the method, POST here and
    // DELETE below.
    QCoro::Task<bool> sending = sendStatusOnly({.method = "POST",
                                                .path = streamerPath("/streamers/", streamerId, "/subscribe"),
                                                .guard = TokenGuard::none});
    co_return co_await sending;
}

QCoro::Task<bool> ChatService::unsubscribeStreamer(qint64 streamerId)
{
    QCoro::Task<bool> sending = sendStatusOnly({.method = "DELETE",
                                                .path = streamerPath("/streamers/", streamerId, "/subscribe"),
                                                .guard = TokenGuard::none});
    co_return co_await sending;
}

QCoro::Task<QList<StreamerInfo>> ChatService::fetchAdminStreamers()
{
    // Unlike the public list, the admin list needs a token and uses the load guard.
    QCoro::Task<RestAnswer> sending =
        sendRest({.path = QStringLiteral("/admin/streamers"), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return {};
    co_return ChatRestReaders::list<StreamerInfo>(answer.result.jsonBody).value_or(QList<StreamerInfo>());
}

QCoro::Task<bool> ChatService::linkStreamerToUser(qint64 streamerId, QString userId)
{
    QCoro::Task<bool> sending =
        sendStatusOnly({.method = "POST",
                        .path = streamerPath("/admin/streamers/", streamerId, "/link"),
                        .body = QJsonObject{{QStringLiteral("userId"), userId}},
                        .guard = TokenGuard::load});
    co_return co_await sending;
}

QCoro::Task<bool> ChatService::unlinkStreamer(qint64 streamerId)
{
    QCoro::Task<bool> sending =
        sendStatusOnly({.method = "DELETE",
                        .path = streamerPath("/admin/streamers/", streamerId, "/link"),
                        .guard = TokenGuard::load});
    co_return co_await sending;
}

QCoro::Task<QMap<QString, QString>> ChatService::fetchAdminRadioDiscordWebhooks()
{
    QCoro::Task<RestAnswer> sending =
        sendRest({.path = QStringLiteral("/admin/radio-discord-webhooks"), .guard = TokenGuard::load});
    const RestAnswer answer = co_await sending;
    if (!answer.isOk())
        co_return {};
    JsonFields fields(answer.result.jsonBody.toObject());
    // A missing or non-object "webhooks" gives an empty map, the same result as a failed request.
    const std::optional<QJsonObject> webhooks = fields.optionalObject({"webhooks"});
    if (!webhooks)
        co_return {};
    QMap<QString, QString> urls;
    const QJsonObject &stations = *webhooks;
    for (auto it = stations.begin(); it != stations.end(); ++it)
        urls.insert(it.key(), it.value().isNull() ? QString() : jsonTextForm(it.value()));
    co_return urls;
}

QCoro::Task<bool> ChatService::setAdminRadioDiscordWebhook(QString stationId, QString webhookUrl)
{
    // The station id is encoded into the path, and the URL is sent as given, including an empty
    // one.
    QCoro::Task<bool> sending = sendStatusOnly(
        {.method = "PUT",
         .path = QStringLiteral("/admin/radio-discord-webhooks/") + encodePathSegment(stationId),
         .body = QJsonObject{{QStringLiteral("webhookUrl"), webhookUrl}},
         .guard = TokenGuard::load});
    co_return co_await sending;
}
