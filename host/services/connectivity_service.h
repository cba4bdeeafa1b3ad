#pragma once

#include "platform/connectivity.h"

// Follows the system's reachability; without a backend the machine counts as online,
// so requests are tried and fail on their own.
class ConnectivityService : public Connectivity
{
    Q_OBJECT
public:
    explicit ConnectivityService(QObject *parent = nullptr);

    bool isOnline() const override;

private:
    bool m_online = true;
};
