/*
 * Looks up a drink client's record on the app server and takes from it the chat user id behind a
 * check-in.
 */
#include "providers/drink_client_lookup.h"

#include "api/drinks_api.h"
#include "data/lenient_json.h"

#include <QJsonObject>

QCoro::Task<std::optional<QJsonObject>> fetchDrinkClient(const AppServer *server, QString clientId,
                                                         std::chrono::milliseconds timeout)
{
    const DrinksApi api(*server);
    co_return co_await api.drinkClient(std::move(clientId), timeout);
}

QCoro::Task<std::optional<QString>> resolveChatUserIdFromClientId(const AppServer *server, QString clientId)
{
    const std::optional<QJsonObject> client =
        co_await fetchDrinkClient(server, clientId, drinkClientLookupTimeout);
    if (!client)
        co_return std::nullopt;
    // Trimmed after a lenient read, so an absent or whitespace-only user_id is treated as no
    // account.
    const QString text =
        LenientJson::toText(client->value(QStringLiteral("user_id"))).value_or(QString()).trimmed();
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}
