#pragma once

#include "models/oauth_result.h"
#include "models/qr_poll_answer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class ChatService;
class DesktopAuth;
class Preferences;
class SessionRefusal;

// What a signed-in member leaves on this computer: the chat service's session, the message
// cache, the offline queue, the avatar cache, the session keys and drafts, and the signed-in
// flag. Both sign-ins begin a new session here, each in its own order; `endSession` is the one
// end of a session (sign-out, account deletion). It also says when the server refused the
// session's token.
class LocalSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sessionRefused READ sessionRefused NOTIFY sessionRefusedChanged)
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
        // Where the server's refusal of the token is noted; none: it is never reported.
        QPointer<SessionRefusal> refusal = {};
    };

    // What ends with a session besides the session itself.
    enum class Ending {
        // The session keys go; every other preference (the device id, sounds, ...) stays.
        SignOut,
        // The account is gone: every preference goes.
        AccountDeleted,
    };

    explicit LocalSession(Dependencies dependencies, QObject *parent = nullptr);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static LocalSession &instance();

    ChatService &chat() const { return m_deps.chat; }
    DesktopAuth &auth() const { return m_deps.auth; }
    Preferences *preferences() const { return m_deps.preferences; }
    // True once the server refused the session's token, until the session ends.
    bool sessionRefused() const;

    // Replaces the previous session with the one a phone confirmed: the chat's session ends, the
    // stores are purged, the session keys and drafts go, the new keys are stored (display name
    // and drink id only with a non-empty display name), the chat service starts, and then the
    // signed-in flag is set. `answer` is a valid confirmation.
    QCoro::Task<> beginQrSession(QrPollAnswer answer);
    // Replaces the previous session with one the provider exchange opened: the chat's session
    // ends, the stores and drafts are purged, the session keys go, the new keys are stored (the
    // drink id is the provider account's), the signed-in flag is set, a non-empty display name
    // stored, and then the chat service starts; its failure is only logged.
    QCoro::Task<> beginProviderSession(OAuthResult session, QString providerAccountId, QString displayName);

    // Ends the session on this computer, after the chat's session ended: the stores are purged,
    // the drafts and the preferences of `ending` go, the refusal is forgotten, and the signed-in
    // flag falls.
    QCoro::Task<> endSession(Ending ending);

    // The message cache (opened, then emptied; a failure to open skips emptying), then the
    // offline queue, then the avatar cache. Failures are ignored.
    QCoro::Task<> purgeStores();
    // The five session keys, in their fixed order; "device_id" stays.
    void removeSessionKeys();
    void removeDrafts();
    void store(QLatin1StringView key, const QString &value);

signals:
    void sessionRefusedChanged();

private:
    void forgetRefusal();

    Dependencies m_deps;
};
