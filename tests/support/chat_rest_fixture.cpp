/*
 * Connects chat services to the local test server. `start` must succeed before `makeService`,
 * because only then does `appServer` exist. Every service shares the fixture's preferences,
 * avatars and version. `signIn` stores the session in preferences before `init` runs, so `init`
 * can pick it up.
 */
#include "chat_rest_fixture.h"

#include <QCoroTask>

ChatRestFixture::ChatRestFixture()
{
    version.name = QStringLiteral("2.3.1");
    version.build = QStringLiteral("41");
}

bool ChatRestFixture::start()
{
    if (!server.start())
        return false;
    // `makeService` dereferences `appServer`, so it is only usable after this point.
    appServer = std::make_unique<AppServer>(network, &preferences, server.baseUrl());
    return true;
}

void ChatRestFixture::reset()
{
    server.reset();
    preferences.clear();
    // These are the same defaults as in the constructor, so a version changed by one test does not
    // carry into the next.
    version.name = QStringLiteral("2.3.1");
    version.build = QStringLiteral("41");
}

std::unique_ptr<ChatService> ChatRestFixture::makeService(ChatService::Timing timing)
{
    return std::make_unique<ChatService>(
        &preferences, nullptr, server.baseUrl(), std::move(timing),
        ChatService::RestServices{.server = *appServer, .avatars = &avatars, .appVersion = &version});
}

void ChatRestFixture::storeSession(const QString &token, const QString &userId)
{
    preferences.setString(QStringLiteral("chat_jwt"), token);
    preferences.setString(QStringLiteral("chat_user_id"), userId);
}

bool ChatRestFixture::signIn(ChatService &service, const QString &token, const QString &userId)
{
    storeSession(token, userId);
    return QCoro::waitFor(service.init());
}

QJsonArray ChatRestFixture::apiRequests()
{
    QJsonArray api;
    const QJsonArray all = server.requests();
    for (const QJsonValue &request : all) {
        // Only paths that begin with "/api/" are kept, in the server's order.
        if (request[QStringLiteral("path")].toString().startsWith(QLatin1StringView("/api/")))
            api.append(request);
    }
    return api;
}
