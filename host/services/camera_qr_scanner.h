#pragma once

#include "platform/qr_code_scanner.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QVideoFrame>

#include <memory>
#include <optional>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// Reads QR codes from the default camera. Each frame goes to the preview as it is; the reader
// works on one frame at a time on a thread of its own, about eight a second, and skips to the
// newest frame that arrived meanwhile, so the camera never waits for it.
class CameraQrScanner : public QrCodeScanner
{
    Q_OBJECT
public:
    // Reads the system's default camera.
    explicit CameraQrScanner(QObject *parent = nullptr);
    // Reads the frames that `frames` is given instead of a camera's.
    explicit CameraQrScanner(QVideoSink *frames, QObject *parent = nullptr);
    ~CameraQrScanner() override;

    void start() override;
    void stop() override;
    bool hasCamera() const override;
    bool hasTorch() const override;
    void setTorch(bool on) override;
    void setPreviewSink(QObject *sink) override;

signals:
    // One frame has been read, whatever it showed.
    void frameRead();

private:
    void onFrame(const QVideoFrame &frame);
    void readNext();
    void onRead();
    void report(const QStringList &texts);
    bool openCamera();
    void closeCamera();
    void listenTo(QVideoSink *frames);

    // Both null when the frames come from a sink the caller feeds.
    std::unique_ptr<QVideoSink> m_ownSink;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QVideoSink> m_preview;
    bool m_running = false;

    QThreadPool m_readerThread;
    QFutureWatcher<QStringList> m_reading;
    bool m_busy = false;
    // Counts stops: a frame read before the latest one reports nothing.
    quint64 m_stops = 0;
    quint64 m_readingSince = 0;
    std::optional<QVideoFrame> m_waiting;
    QElapsedTimer m_sinceLastRead;
    QTimer m_pace;

    // The codes in view, each with the number of read frames in a row that missed it.
    QHash<QString, int> m_inView;
};
