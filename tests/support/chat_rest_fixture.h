#pragma once

#include "memory_preferences.h"
#include "platform/app_version.h"
#include "services/chat/chat_service.h"
#include "services/media/avatar_cache_manager.h"
#include "services/media/avatar_image_cache.h"
#include "test_server.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

// The chat service's REST half against the test double: seed accounts, a service per case and a
// quick look at what reached the double.
class ChatRestFixture
{
public:
    static inline const QString aliceToken = QStringLiteral("test-token-alice");
    static inline const QString aliceId = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");
    static inline const QString adminToken = QStringLiteral("test-token-admin");
    static inline const QString kalleId = QStringLiteral("6f1c2b9e-3d4a-4c1e-9b7a-2a5d8e0f1c33");
    static inline const QString berndId = QStringLiteral("b1e7d2c4-5a6f-4e3d-9c8b-7a6f5e4d3c2b");
    static inline const QString juleId = QStringLiteral("c2f8e3d5-6b7a-4f4e-8d9c-8b7a6f5e4d3c");

    // A version that tests can change.
    class Version : public AppVersion
    {
    public:
        QString versionName() const override { return name; }
        QString buildNumber() const override { return build; }

        QString name;
        QString build;
    };

    ChatRestFixture();

    // Starts the double; false with `server.errorText()` when it did not come up.
    bool start();
    // A fresh double, empty preferences, the default version.
    void reset();

    std::unique_ptr<ChatService> makeService(ChatService::Timing timing = {});
    // Stores the account's session; the service holds it after `init`.
    void storeSession(const QString &token, const QString &userId);
    // Stores the session and lets the service take it up.
    bool signIn(ChatService &service, const QString &token, const QString &userId);

    // The requests under "/api", oldest first.
    QJsonArray apiRequests();

    TestServer server;
    QNetworkAccessManager network;
    MemoryPreferences preferences;
    Version version;
    QTemporaryDir avatarFolder;
    AvatarImageCache avatarImages{network, {.folder = avatarFolder.path()}};
    AvatarCacheManager avatars{&preferences, avatarImages};
};
