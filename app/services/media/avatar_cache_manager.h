#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AvatarImageCache;
class Preferences;

// Keeps the avatar image cache in step with the members' avatar URLs: the URL last seen for each
// member stays in the preferences under "av_url_" + user id, and a member's old picture leaves
// the cache when the URL changes.
class AvatarCacheManager : public QObject
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView urlKeyPrefix{"av_url_"};

    AvatarCacheManager(QPointer<Preferences> preferences, AvatarImageCache &cache, QObject *parent = nullptr);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static AvatarCacheManager &instance();
    // The one avatar image cache shared by every avatar view: "lumtra_avatars" below the
    // application's data folder, entries stale after 30 days, at most 500.
    // Defined in app/app/app_wiring.cpp.
    static AvatarImageCache &cacheManager();

    // Notes a member's avatar URL; a missing or empty URL changes nothing.
    QCoro::Task<> track(QString userId, std::optional<QString> avatarUrl);
    // After the user's own avatar changed: drops the old picture and notes the new URL.
    QCoro::Task<> trackSelf(QString userId, QString oldAvatarUrl, QString newAvatarUrl);
    // Forgets every noted URL, then empties the avatar cache. For sign-in and sign-out.
    QCoro::Task<> purgeAllTracked();

private:
    QPointer<Preferences> m_preferences;
    QPointer<AvatarImageCache> m_cache;
};
