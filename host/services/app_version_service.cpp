/*
 * Splits the built version at its first "+": "1.2.3+45" gives "1.2.3" and "45", and "1.2.3" alone
 * gives an empty build.
 */
#include "services/app_version_service.h"

AppVersionService::AppVersionService(QString fullVersion, QObject *parent)
    : AppVersion(parent), m_fullVersion(std::move(fullVersion))
{}

QString AppVersionService::versionName() const
{
    return m_fullVersion.section(QLatin1Char('+'), 0, 0);
}

QString AppVersionService::buildNumber() const
{
    return m_fullVersion.section(QLatin1Char('+'), 1);
}
