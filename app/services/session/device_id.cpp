/*
 * Returns the stored device id, or creates, stores and returns a new UUID on first use; an
 * existing value, even an empty one, is never replaced.
 */
#include "services/session/device_id.h"

#include "platform/preferences.h"
#include "platform/session_keys.h"

#include <QUuid>

QString DeviceId::obtain(Preferences &preferences)
{
    const QString key = SessionKeys::deviceId;
    if (const std::optional<QString> stored = preferences.getString(key))
        return *stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces);
    preferences.setString(key, created);
    return created;
}
