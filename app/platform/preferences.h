#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariant>

#include <optional>

// The key-value preferences store shared by the whole program. Values are texts or booleans.
// Reads answer from memory; writes return at once and reach the disk shortly after.
// Keys carry arbitrary chat and user ids, slashes included, and round-trip exactly.
class LUMTRA_PLATFORM_EXPORT Preferences : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "preferences";

    using PlatformService::PlatformService;

    // Fills the in-memory copy once at start; reads before it see an empty store.
    virtual QCoro::Task<> load() = 0;

    // An invalid QVariant means the key is not stored.
    virtual QVariant value(const QString &key) const = 0;
    // Only QString and bool values are accepted; anything else is refused with a log line.
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual void clear() = 0;
    virtual QStringList keys() const = 0;

    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    void setString(const QString &key, const QString &value) { setValue(key, value); }
    void setBool(const QString &key, bool value) { setValue(key, value); }
    bool containsKey(const QString &key) const { return value(key).isValid(); }
    QStringList keysWithPrefix(const QString &prefix) const;
    void removeWithPrefix(const QString &prefix);

protected:
    static bool isStorable(const QVariant &value);
};
