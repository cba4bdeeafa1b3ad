#pragma once

#include "platform/platform_export.h"

#include <QObject>

// Base of every facility the host provides to the library. Each interface names itself with a
// static `serviceName`; the registry hands services out by that name. Events travel back as signals.
class LUMTRA_PLATFORM_EXPORT PlatformService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlatformService() override;
};
