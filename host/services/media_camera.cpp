/*
 * Lists Qt Multimedia's video inputs as id and name pairs, and opens one by id into a started
 * controller, or a null one.
 */
#include "services/media_camera.h"

#include "services/media_camera_controller.h"

#include <QCameraDevice>
#include <QDebug>
#include <QMediaDevices>
#include <QPointer>

QCoro::Task<std::optional<QList<CameraDescription>>> MediaCamera::cameras()
{
    QList<CameraDescription> found;
    // The id bytes are read as UTF-8, the same conversion open uses to match them.
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        found.append({QString::fromUtf8(device.id()), device.description()});
    co_return found;
}

QCoro::Task<std::unique_ptr<CameraController>> MediaCamera::open(CameraDescription camera)
{
    // The devices are listed again, so a camera unplugged since listing is logged and yields a
    // null controller.
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    const auto device =
        std::find_if(devices.begin(), devices.end(), [&camera](const QCameraDevice &candidate) {
            return QString::fromUtf8(candidate.id()) == camera.id;
        });
    if (device == devices.end()) {
        qDebug().noquote() << "[Camera] gone:" << camera.name;
        co_return std::unique_ptr<CameraController>();
    }
    auto controller = std::make_unique<MediaCameraController>(*device);
    QPointer<MediaCameraController> opening(controller.get());
    const bool started = co_await controller->start();
    // On failure the local unique_ptr still owns the controller and deletes it on return.
    if (!opening || !started) {
        qDebug().noquote() << "[Camera] does not start:" << camera.name;
        co_return std::unique_ptr<CameraController>();
    }
    co_return std::unique_ptr<CameraController>(std::move(controller));
}
