#pragma once

#include "platform/camera.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>

class QCameraDevice;

// One camera on Qt Multimedia: its largest format, no audio, JPEG stills.
class MediaCameraController : public CameraController
{
    Q_OBJECT
public:
    explicit MediaCameraController(const QCameraDevice &device, QObject *parent = nullptr);

    // Turns the camera on: false when it reports an error or stays off.
    QCoro::Task<bool> start();

    void setPreviewSink(QObject *sink) override;
    QCoro::Task<std::optional<QString>> takePicture(QString path) override;
    QCoro::Task<> close() override;

signals:
    // The camera's or the still's outcome, for the waits above.
    void started(bool ok);
    void pictureEnded(bool ok);

private:
    QMediaCaptureSession m_session;
    QCamera m_camera;
    QImageCapture m_capture;
};
