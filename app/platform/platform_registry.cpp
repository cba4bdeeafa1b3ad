/*
 * Keeps platform services by name; QPointer storage makes a destroyed service look unregistered.
 */
#include "platform/platform_registry.h"

PlatformService::~PlatformService() = default;

void PlatformRegistry::registerService(const QString &name, PlatformService *service)
{
    // Inserting an existing name replaces its earlier service.
    m_services.insert(name, service);
}

bool PlatformRegistry::contains(const QString &name) const
{
    return find(name) != nullptr;
}

QString PlatformRegistry::missingServiceError(const QString &name)
{
    return QStringLiteral("No platform service registered under '%1'").arg(name);
}

PlatformService *PlatformRegistry::find(const QString &name) const
{
    // Unknown names give a null pointer.
    return m_services.value(name).data();
}
