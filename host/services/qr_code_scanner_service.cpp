/*
 * Loads the real scanner lazily. reader resolves a factory from the media player library once,
 * creates the scanner and relays its detected and failed signals through this object. start,
 * hasCamera and setPreviewSink trigger the load, while stop, hasTorch and setTorch act only on a
 * scanner that already exists.
 */
#include "services/qr_code_scanner_service.h"

QrCodeScannerService::~QrCodeScannerService() = default;

QrCodeScanner *QrCodeScannerService::reader() const
{
    // m_loaded is set before the lookup, so a library that fails to load is tried once and every
    // later call gets null.
    if (m_loaded)
        return m_reader.get();
    m_loaded = true;
    const auto create =
        reinterpret_cast<CreateQrCodeScanner>(resolveMediaPlayerEntry(qrCodeScannerEntry, "QrCodeScanner"));
    if (!create)
        return nullptr;
    m_reader.reset(create());
    // Connecting needs a non-const receiver, and the signals are relayed from this object itself.
    auto *self = const_cast<QrCodeScannerService *>(this);
    connect(m_reader.get(), &QrCodeScanner::detected, self, &QrCodeScanner::detected);
    connect(m_reader.get(), &QrCodeScanner::failed, self, &QrCodeScanner::failed);
    return m_reader.get();
}

void QrCodeScannerService::start()
{
    if (QrCodeScanner *camera = reader())
        camera->start();
    else
        emit failed(QStringLiteral("the media players did not load"));
}

void QrCodeScannerService::stop()
{
    // Nothing to release before the first start.
    if (m_reader)
        m_reader->stop();
}

bool QrCodeScannerService::hasCamera() const
{
    const QrCodeScanner *camera = reader();
    return camera && camera->hasCamera();
}

bool QrCodeScannerService::hasTorch() const
{
    return m_reader && m_reader->hasTorch();
}

void QrCodeScannerService::setTorch(bool on)
{
    if (m_reader)
        m_reader->setTorch(on);
}

void QrCodeScannerService::setPreviewSink(QObject *sink)
{
    if (QrCodeScanner *camera = reader())
        camera->setPreviewSink(sink);
}
