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
    // Whether there is a camera to start at all.
    virtual bool hasCamera() const = 0;
    virtual bool hasTorch() const = 0;
    virtual void setTorch(bool on) = 0;
    // Where the camera's picture goes: a video output's sink, passed as a plain object so this
    // library needs no multimedia module; anything else, or none, shows no picture.
    virtual void setPreviewSink(QObject *sink) = 0;

signals:
    void detected(const QStringList &texts);
    // The camera could not be started or stopped working; `error` is for the log.
    void failed(const QString &error);
};
