#include "providers/provider_container.h"

#include <QDebug>

ProviderContainer::~ProviderContainer()
{
    // Emptied before the holders go: a holder's destructor may give up leases on others.
    const Entries<const void *> entries = std::move(m_entries);
    const QHash<const void *, std::shared_ptr<void>> families = std::move(m_families);
}

QString ProviderContainer::missingText(const char *name)
{
    return QStringLiteral("%1 not overridden").arg(QLatin1StringView(name));
}

void ProviderContainer::reportMissing(const char *name)
{
    if (m_reportedMissing.contains(name))
        return;
    m_reportedMissing.insert(name);
    qDebug().noquote() << "[Providers]" << missingText(name);
}
