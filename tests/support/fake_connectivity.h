#pragma once

#include "platform/connectivity.h"

// Connectivity that a test switches by hand; like the desktop service it reports changes only.
class FakeConnectivity : public Connectivity
{
    Q_OBJECT
public:
    using Connectivity::Connectivity;

    bool isOnline() const override { return m_online; }
    void setOnline(bool online);

private:
    bool m_online = true;
};
