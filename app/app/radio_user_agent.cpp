/*
 * Builds the radio stream's User-Agent; a missing or blank version gives the bare name.
 */
#include "app/radio_user_agent.h"

#include "platform/app_version.h"

QString radioUserAgent(const AppVersion *version)
{
    const QString name = version ? version->versionName().trimmed() : QString();
    if (name.isEmpty())
        return QStringLiteral("lumtra");
    return QStringLiteral("lumtra/%1 (Macintosh)").arg(name);
}
