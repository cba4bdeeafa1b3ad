#pragma once

#include "platform/platform_service.h"

#include <QHash>
#include <QPointer>
#include <QString>

// What a lookup gives: the service, or the reason there is none. Callers decide what follows,
// as with a call on a channel that has no listener.
template <typename Service> struct ServiceLookup
{
    Service *service = nullptr;
    QString error;

    explicit operator bool() const { return service != nullptr; }
    Service *operator->() const { return service; }
};

// Named platform services that the host registers and the library asks for.
// The registry does not own the services; the host keeps them alive for the whole run.
class LUMTRA_PLATFORM_EXPORT PlatformRegistry
{
public:
    void registerService(const QString &name, PlatformService *service);

    template <typename Service> void add(Service *service)
    {
        registerService(QString::fromLatin1(Service::serviceName), service);
    }

    template <typename Service> ServiceLookup<Service> lookup() const
    {
        const QString name = QString::fromLatin1(Service::serviceName);
        PlatformService *found = find(name);
        if (!found)
            return {nullptr, missingServiceError(name)};
        auto *typed = qobject_cast<Service *>(found);
        if (!typed)
            return {nullptr, QStringLiteral("Platform service '%1' has an unexpected type").arg(name)};
        return {typed, {}};
    }

    bool contains(const QString &name) const;
    static QString missingServiceError(const QString &name);

private:
    PlatformService *find(const QString &name) const;

    QHash<QString, QPointer<PlatformService>> m_services;
};
