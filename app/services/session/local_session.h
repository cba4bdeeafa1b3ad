#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class ChatService;
class DesktopAuth;
class Preferences;

// What a signed-in member leaves on this computer: the chat service's session, the message
// cache, the offline queue, the avatar cache, the session keys and drafts, and the signed-in
// flag. Sign-in and sign-out take these steps, each in its own order.
class LocalSession : public QObject
{
    Q_OBJECT
public:
    // The local stores, each reached through one call; true means done.
    struct Stores
    {
        std::function<QCoro::Task<bool>()> initMessageCache;
        std::function<QCoro::Task<bool>()> purgeMessageCache;
        std::function<QCoro::Task<bool>()> purgeOfflineQueue;
        std::function<QCoro::Task<>()> purgeAvatars;
    };

    struct Dependencies
    {
        ChatService &chat;
        DesktopAuth &auth;
        QPointer<Preferences> preferences;
        Stores stores;
    };

    explicit LocalSession(Dependencies dependencies, QObject *parent = nullptr);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static LocalSession &instance();

    ChatService &chat() const { return m_deps.chat; }
    DesktopAuth &auth() const { return m_deps.auth; }
    Preferences *preferences() const { return m_deps.preferences; }

    // The message cache (opened, then emptied; a failure to open skips emptying), then the
    // offline queue, then the avatar cache. Failures are ignored.
    QCoro::Task<> purgeStores();
    // The five session keys, in their fixed order; "device_id" stays.
    void removeSessionKeys();
    void removeDrafts();
    void store(QLatin1StringView key, const QString &value);

private:
    Dependencies m_deps;
};
