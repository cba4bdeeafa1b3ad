#pragma once

#include "platform/qr_code_scanner.h"
#include "services/media_player_entry.h"

#include <memory>

// The camera's QR-code reader, loaded with its first use from the media player library, so a
// start loads neither Qt Multimedia nor the code reader. Every call goes to the reader made there.
class QrCodeScannerService : public QrCodeScanner
{
    Q_OBJECT
public:
    using QrCodeScanner::QrCodeScanner;
    ~QrCodeScannerService() override;

    void start() override;
    void stop() override;
    bool hasCamera() const override;
    bool hasTorch() const override;
    void setTorch(bool on) override;
    void setPreviewSink(QObject *sink) override;

private:
    // Null when the library does not load.
    QrCodeScanner *reader() const;

    mutable std::unique_ptr<QrCodeScanner> m_reader;
    mutable bool m_loaded = false;
};
