#include "providers/drink_client_lookup.h"

#include "api/app_server.h"
#include "data/lenient_json.h"

#include <QJsonObject>

QCoro::Task<std::optional<QJsonObject>> fetchDrinkClient(const AppServer *server, QString clientId,
                                                         std::chrono::milliseconds timeout)
{
    const QString trimmed = clientId.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    RequestOptions options{.url = server->url(QStringLiteral("/beer-clients/") + encodePathSegment(trimmed)),
                           .authenticated = false,
                           .successStatus = 200,
                           .deadline = timeout};
    const RequestResult result = co_await server->send(options);
    if (result.status != 200 || !result.jsonBody.isObject())
        co_return std::nullopt;
    co_return result.jsonBody.toObject();
}

QCoro::Task<std::optional<QString>> resolveChatUserIdFromClientId(const AppServer *server, QString clientId)
{
    const std::optional<QJsonObject> client =
        co_await fetchDrinkClient(server, clientId, drinkClientLookupTimeout);
    if (!client)
        co_return std::nullopt;
    const QString text =
        LenientJson::toText(client->value(QStringLiteral("user_id"))).value_or(QString()).trimmed();
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}
