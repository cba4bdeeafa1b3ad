#pragma once

#include "platform/platform_service.h"

#include <QStringList>

// The camera's QR-code reader. While started it reports the codes it sees (`detected`, their
// texts, the most central first), once per code while that code stays in view. A torch is
// offered where the camera has one.
class LUMTRA_PLATFORM_EXPORT QrCodeScanner : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "qr_code_scanner";

    using PlatformService::PlatformService;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool hasTorch() const = 0;
    virtual void setTorch(bool on) = 0;

signals:
    void detected(const QStringList &texts);
};
