/*
 * Emits onlineChanged only when setOnline really changes the flag; repeats stay silent.
 */
#include "fake_connectivity.h"

void FakeConnectivity::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged(online);
}
