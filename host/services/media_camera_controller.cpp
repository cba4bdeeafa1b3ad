/*
 * Drives one camera through a capture session that holds the camera and a JPEG image capture. The
 * constructor picks the largest format and turns camera activation and errors into the started
 * signal, which start awaits with a limit. takePicture starts a capture and awaits pictureEnded,
 * emitted by handlers that react only to that capture's id. close stops the camera and detaches
 * the preview sink.
 */
#include "services/media_camera_controller.h"

#include "utils/signal_awaiter.h"

#include <QCameraDevice>
#include <QDebug>
#include <QPointer>
#include <QVideoSink>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// The format with the most pixels; none when the camera names no formats.
QCameraFormat largestFormat(const QCameraDevice &device)
{
    const QList<QCameraFormat> formats = device.videoFormats();
    // Areas are compared in 64 bits: 1920x1080 is 2073600 pixels and beats 1280x720 at 921600.
    // Ties keep the first; an empty list gives end, handled below.
    const auto largest = std::max_element(formats.begin(), formats.end(), [](const auto &a, const auto &b) {
        const QSize sizeA = a.resolution();
        const QSize sizeB = b.resolution();
        return qint64(sizeA.width()) * sizeA.height() < qint64(sizeB.width()) * sizeB.height();
    });
    return largest == formats.end() ? QCameraFormat() : *largest;
}

} // namespace

MediaCameraController::MediaCameraController(const QCameraDevice &device, QObject *parent)
    : CameraController(parent), m_camera(device)
{
    const QCameraFormat format = largestFormat(device);
    // With no formats reported the camera keeps its own default.
    if (!format.isNull())
        m_camera.setCameraFormat(format);
    m_capture.setFileFormat(QImageCapture::JPEG);
    m_session.setCamera(&m_camera);
    m_session.setImageCapture(&m_capture);
    // Only activation emits; the camera going off emits nothing here.
    connect(&m_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (active)
            emit started(true);
    });
    connect(&m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &error) {
        qDebug().noquote() << "[Camera] failed:" << error;
        emit started(false);
    });
}

QCoro::Task<bool> MediaCameraController::start()
{
    QPointer<MediaCameraController> self(this);
    m_camera.start();
    // A camera already active right after start() returns at once, with no signal to wait for.
    if (m_camera.isActive())
        co_return true;
    const std::optional<bool> started = co_await awaitSignal(this, &MediaCameraController::started, 10s);
    if (!self)
        co_return false;
    // A timeout gives no value and so false; activity is checked again since an error may have
    // followed activation.
    co_return started.value_or(false) && m_camera.isActive();
}

void MediaCameraController::setPreviewSink(QObject *sink)
{
    // The cast gives null for an object that is not a video sink, which detaches the preview.
    m_session.setVideoSink(qobject_cast<QVideoSink *>(sink));
}

QCoro::Task<std::optional<QString>> MediaCameraController::takePicture(QString path)
{
    QPointer<MediaCameraController> self(this);
    // A negative id means the capture could not begin at all.
    const int id = m_capture.captureToFile(path);
    if (id < 0) {
        qDebug().noquote() << "[Camera] cannot take a picture:" << m_capture.errorString();
        co_return std::nullopt;
    }
    // The handlers below are tied to this local object, so they are disconnected when it is
    // destroyed at return and later pictures do not reach them.
    QObject waiting;
    connect(&m_capture, &QImageCapture::imageSaved, &waiting, [this, id](int savedId, const QString &) {
        if (savedId == id)
            emit pictureEnded(true);
    });
    connect(&m_capture, &QImageCapture::errorOccurred, &waiting,
            [this, id](int failedId, QImageCapture::Error, const QString &error) {
                if (failedId != id)
                    return;
                qDebug().noquote() << "[Camera] the picture failed:" << error;
                emit pictureEnded(false);
            });
    const std::optional<bool> saved = co_await awaitSignal(this, &MediaCameraController::pictureEnded, 15s);
    if (!self || !saved.value_or(false))
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<> MediaCameraController::close()
{
    m_camera.stop();
    m_session.setVideoSink(nullptr);
    co_return;
}
