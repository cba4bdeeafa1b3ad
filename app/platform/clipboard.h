#pragma once

#include "platform/platform_service.h"

#include <QString>

// The system clipboard, written as plain text.
class LUMTRA_PLATFORM_EXPORT Clipboard : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "clipboard";

    using PlatformService::PlatformService;

    virtual void setText(const QString &text) = 0;
};
