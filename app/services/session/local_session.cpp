/*
 * Coordinates a member's local data when a session ends or begins: the chat service, the stores,
 * the preferences and the signed-in flag. Each begin and end purges the stores first, then
 * rewrites preference keys, and sets the flag along the way; the refusal object's change is passed
 * on as sessionRefusedChanged. After every await the coroutines check through a QPointer that this
 * object still exists before using its members.
 */
#include "services/session/local_session.h"

#include "api/session_refusal.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"
#include "services/chat/chat_service.h"
#include "services/media/avatar_cache_manager.h"
#include "services/session/desktop_auth.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"

#include <QDebug>

LocalSession::LocalSession(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Without a refusal object nothing is connected and sessionRefused stays false.
    if (!m_deps.refusal)
        return;
    // Logs only a change to refused; the signal goes out either way.
    connect(m_deps.refusal, &SessionRefusal::refusedChanged, this, [this] {
        if (sessionRefused())
            qDebug() << "[LocalSession] session refused by the server";
        emit sessionRefusedChanged();
    });
}

bool LocalSession::sessionRefused() const
{
    return m_deps.refusal && m_deps.refusal->refused();
}

void LocalSession::forgetRefusal()
{
    if (m_deps.refusal)
        m_deps.refusal->clear();
}

QCoro::Task<> LocalSession::endSession(Ending ending)
{
    QPointer<LocalSession> self(this);
    co_await purgeStores();
    // The object may be gone after the purge; then keys, drafts and the flag are left as they
    // were.
    if (!self)
        co_return;
    removeDrafts();
    // Without preferences this falls through to removeSessionKeys, which then does nothing either.
    if (ending == Ending::AccountDeleted && m_deps.preferences)
        m_deps.preferences->clear();
    else
        removeSessionKeys();
    forgetRefusal();
    // Lowering the flag last means listeners see it fall only after the stores and keys are gone.
    m_deps.auth.setLoggedIn(false);
}

QCoro::Task<> LocalSession::purgeStores()
{
    // A copy: the steps outlive nothing they need, even if this object goes meanwhile.
    const Stores stores = m_deps.stores;
    // Emptying needs the cache opened; a failed open skips only that step, the queue and avatars
    // are still purged.
    if (co_await stores.initMessageCache()) {
        if (!co_await stores.purgeMessageCache())
            qDebug() << "[LocalSession] message cache purge failed (ignored)";
    } else {
        qDebug() << "[LocalSession] message cache not opened, purge skipped";
    }
    if (!co_await stores.purgeOfflineQueue())
        qDebug() << "[LocalSession] offline queue purge failed (ignored)";
    co_await stores.purgeAvatars();
}

QCoro::Task<> LocalSession::beginQrSession(QrPollAnswer answer)
{
    QPointer<LocalSession> self(this);
    // The chat's session ends synchronously, before any await.
    m_deps.chat.clearSession();
    forgetRefusal();
    co_await purgeStores();
    if (!self)
        co_return;
    removeSessionKeys();
    removeDrafts();
    // Dereferenced unchecked: `answer` must carry a token and a user id.
    store(SessionKeys::token, *answer.token);
    store(SessionKeys::userId, *answer.userId);
    // Display name and drink id are stored only with a non-empty name; an absent or empty name
    // stores neither.
    if (answer.displayName && !answer.displayName->isEmpty()) {
        store(SessionKeys::beerDisplayName, *answer.displayName);
        store(SessionKeys::beerClientId, *answer.userId);
    }
    // The flag rises only after chat init is awaited, and not at all if this object went
    // meanwhile; init's result is not checked.
    co_await m_deps.chat.init();
    if (!self)
        co_return;
    m_deps.auth.setLoggedIn(true);
}

QCoro::Task<> LocalSession::beginProviderSession(OAuthResult session, QString providerAccountId,
                                                 QString displayName)
{
    QPointer<LocalSession> self(this);
    m_deps.chat.clearSession();
    forgetRefusal();
    co_await purgeStores();
    if (!self)
        co_return;
    removeDrafts();
    removeSessionKeys();
    store(SessionKeys::token, session.token);
    store(SessionKeys::userId, session.userId);
    store(SessionKeys::beerClientId, providerAccountId);
    // Here the flag rises before the display name is stored and before the chat starts.
    m_deps.auth.setLoggedIn(true);
    if (!displayName.isEmpty())
        store(SessionKeys::beerDisplayName, displayName);
    // A chat that fails to start is only logged; the session stays stored and signed in.
    if (!co_await m_deps.chat.init())
        qDebug() << "[LocalSession] chat service did not start after sign-in";
}

void LocalSession::removeSessionKeys()
{
    if (m_deps.preferences)
        SessionKeys::removeSessionKeys(*m_deps.preferences);
}

void LocalSession::removeDrafts()
{
    if (m_deps.preferences)
        SessionKeys::removeDrafts(*m_deps.preferences);
}

// Without a preferences store the value is dropped without notice.
void LocalSession::store(QLatin1StringView key, const QString &value)
{
    if (m_deps.preferences)
        m_deps.preferences->setString(key, value);
}
