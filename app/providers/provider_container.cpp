#include "providers/provider_container.h"

ProviderContainer::~ProviderContainer() = default;

void ProviderContainer::release(const void *key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    if (--found->watchers == 0 && !found->keepAlive)
        m_entries.erase(found);
}
