/*
 * Reads QR codes from video frames that come either from its own camera session or from a sink the
 * caller feeds. Each frame goes to the preview first and then becomes the single waiting frame.
 * readNext sends that frame to a one-thread pool, no sooner than 125 ms after the previous read,
 * and onRead reports the result and then tries the next waiting frame. m_stops tags each read, so
 * a result that lands after a stop is dropped. report keeps a miss count for each code, so
 * detected fires when a code enters view rather than on every frame.
 */
#include "services/camera_qr_scanner.h"

#include "services/qr_frame_reader.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDebug>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>
#include <QtConcurrent>

namespace {

// About eight frames a second are enough to catch a code held up to the camera.
constexpr qint64 readInterval = 125;
// A code counts as gone once this many read frames in a row missed it.
constexpr int missesUntilGone = 3;

} // namespace

// The session feeds m_ownSink from the start, but a camera is attached to it only by start.
CameraQrScanner::CameraQrScanner(QObject *parent)
    : QrCodeScanner(parent), m_ownSink(std::make_unique<QVideoSink>()),
      m_session(std::make_unique<QMediaCaptureSession>())
{
    m_session->setVideoSink(m_ownSink.get());
    listenTo(m_ownSink.get());
}

// m_session stays null here, so start opens no camera and hasCamera always answers true.
CameraQrScanner::CameraQrScanner(QVideoSink *frames, QObject *parent) : QrCodeScanner(parent)
{
    listenTo(frames);
}

CameraQrScanner::~CameraQrScanner()
{
    // Members are destroyed in reverse order, so the watcher goes before the pool; waiting here
    // lets a running read end while the watcher still exists.
    closeCamera();
    m_readerThread.waitForDone();
}

void CameraQrScanner::listenTo(QVideoSink *frames)
{
    // A single thread means reads never overlap, and m_busy keeps at most one queued.
    m_readerThread.setMaxThreadCount(1);
    m_pace.setSingleShot(true);
    connect(&m_pace, &QTimer::timeout, this, &CameraQrScanner::readNext);
    connect(&m_reading, &QFutureWatcher<QStringList>::finished, this, &CameraQrScanner::onRead);
    connect(frames, &QVideoSink::videoFrameChanged, this, &CameraQrScanner::onFrame);
}

void CameraQrScanner::start()
{
    if (m_running)
        return;
    // With its own session, a failed camera open leaves the scanner stopped, so a later start
    // tries again.
    if (m_session && !openCamera())
        return;
    // Codes from an earlier run count as new again and are reported once more.
    m_inView.clear();
    m_running = true;
}

void CameraQrScanner::stop()
{
    m_running = false;
    // Bumping the counter makes a read still in flight report nothing when it finishes.
    ++m_stops;
    m_waiting.reset();
    m_pace.stop();
    closeCamera();
}

bool CameraQrScanner::hasCamera() const
{
    // A caller-fed sink counts as a camera even when the system has none.
    return !m_session || !QMediaDevices::videoInputs().isEmpty();
}

bool CameraQrScanner::hasTorch() const
{
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

void CameraQrScanner::setTorch(bool on)
{
    if (hasTorch())
        m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

void CameraQrScanner::setPreviewSink(QObject *sink)
{
    // A sink of any other type gives null and turns the preview off; QPointer also clears it if
    // the sink is destroyed.
    m_preview = qobject_cast<QVideoSink *>(sink);
}

bool CameraQrScanner::openCamera()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        qDebug() << "[CameraQrScanner] no camera";
        emit failed(QStringLiteral("no camera"));
        return false;
    }
    m_camera = std::make_unique<QCamera>(device);
    // A camera error only emits failed; m_running stays as it was.
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &error) {
        qDebug().noquote() << "[CameraQrScanner] camera failed:" << error;
        emit failed(error);
    });
    m_session->setCamera(m_camera.get());
    m_camera->start();
    qDebug().noquote() << "[CameraQrScanner] camera started:" << device.description();
    return true;
}

void CameraQrScanner::closeCamera()
{
    if (!m_camera)
        return;
    m_camera->stop();
    m_session->setCamera(nullptr);
    m_camera.reset();
}

void CameraQrScanner::onFrame(const QVideoFrame &frame)
{
    // The preview gets every frame, even while the scanner is stopped.
    if (m_preview)
        m_preview->setVideoFrame(frame);
    if (!m_running || !frame.isValid())
        return;
    // A newer frame replaces an unread older one, so the reader always takes the latest.
    m_waiting = frame;
    readNext();
}

void CameraQrScanner::readNext()
{
    // While a read is busy the frame just waits; onRead calls this again when the read ends.
    if (m_busy || !m_waiting)
        return;
    // One reading of the clock: a second one could already lie past the interval and give the
    // pace timer a negative wait, which it refuses, leaving the frame unread.
    const qint64 sinceLastRead = m_sinceLastRead.isValid() ? m_sinceLastRead.elapsed() : readInterval;
    // Example: the last read was 40 ms ago, so the pace timer waits 85 ms. Before the first read
    // the clock is invalid, which counts as a full interval gone.
    if (sinceLastRead < readInterval) {
        // An active timer is left running, so a stream of frames cannot keep pushing the read
        // back.
        if (!m_pace.isActive())
            m_pace.start(int(readInterval - sinceLastRead));
        return;
    }
    const QVideoFrame frame = *m_waiting;
    m_waiting.reset();
    m_busy = true;
    m_readingSince = m_stops;
    m_sinceLastRead.start();
    // readQrCodes runs on the pool thread with its own copy of the frame.
    m_reading.setFuture(QtConcurrent::run(&m_readerThread, readQrCodes, frame));
}

void CameraQrScanner::onRead()
{
    m_busy = false;
    // A stop, even one followed by a restart, between send and finish drops the result.
    if (m_running && m_readingSince == m_stops)
        report(m_reading.result());
    // frameRead fires even for a dropped result.
    emit frameRead();
    readNext();
}

void CameraQrScanner::report(const QStringList &texts)
{
    // A code absent from this read gains a miss; for example, after three misses in a row it is
    // erased, and a later sighting reports it anew.
    for (auto code = m_inView.begin(); code != m_inView.end();) {
        if (!texts.contains(code.key()) && ++code.value() >= missesUntilGone)
            code = m_inView.erase(code);
        else
            ++code;
    }
    QStringList appeared;
    // A code listed twice in one read is reported only once.
    for (const QString &text : texts) {
        if (!m_inView.contains(text) && !appeared.contains(text))
            appeared.append(text);
    }
    // Every code seen in this read starts its miss count again at zero.
    for (const QString &text : texts)
        m_inView.insert(text, 0);
    if (!appeared.isEmpty())
        emit detected(appeared);
}
