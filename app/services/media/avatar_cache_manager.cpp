/*
 * Records each member's avatar URL in the preferences and, through the shared `AvatarImageCache`,
 * removes the picture behind a replaced URL. Either pointer may be gone, and the step that needs
 * it is then skipped.
 */
#include "services/media/avatar_cache_manager.h"

#include "platform/preferences.h"
#include "services/media/avatar_image_cache.h"

AvatarCacheManager::AvatarCacheManager(QPointer<Preferences> preferences, AvatarImageCache &cache,
                                       QObject *parent)
    : QObject(parent), m_preferences(std::move(preferences)), m_cache(&cache)
{}

QCoro::Task<> AvatarCacheManager::track(QString userId, std::optional<QString> avatarUrl)
{
    if (userId.isEmpty() || !m_preferences || !avatarUrl || avatarUrl->isEmpty())
        co_return;
    const QString key = urlKeyPrefix + userId;
    const std::optional<QString> stored = m_preferences->getString(key);
    // A first sighting stores the URL and removes nothing, as there is no old picture.
    if (stored == avatarUrl)
        co_return;
    m_preferences->setString(key, *avatarUrl);
    if (stored && m_cache)
        co_await m_cache->removeFile(*stored);
}

QCoro::Task<> AvatarCacheManager::trackSelf(QString userId, QString oldAvatarUrl, QString newAvatarUrl)
{
    // The new URL is noted even when it is empty, unlike in `track`.
    if (m_preferences)
        m_preferences->setString(urlKeyPrefix + userId, newAvatarUrl);
    if (!oldAvatarUrl.isEmpty() && oldAvatarUrl != newAvatarUrl && m_cache)
        co_await m_cache->removeFile(oldAvatarUrl);
}

QCoro::Task<> AvatarCacheManager::purgeAllTracked()
{
    // The noted URLs go first, then the cache's files.
    if (m_preferences)
        m_preferences->removeWithPrefix(urlKeyPrefix);
    if (m_cache)
        co_await m_cache->emptyCache();
}
