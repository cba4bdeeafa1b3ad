/*
 * Provides a fake camera. FakeCamera lists cameras and opens controllers, with flags for failing
 * or holding. Each controller writes stills as small files and logs its pictures and its close
 * into the camera's events through a QPointer, so it still works once the camera is gone.
 */
#include "fake_camera.h"

#include "utils/signal_awaiter.h"

#include <QFile>

FakeCameraController::FakeCameraController(QString id, QPointer<FakeCamera> camera)
    : m_id(std::move(id)), m_camera(std::move(camera))
{}

QCoro::Task<std::optional<QString>> FakeCameraController::takePicture(QString path)
{
    if (m_camera)
        m_camera->events.append(QStringLiteral("picture:") + m_id);
    // A held picture waits for releasePictures. m_camera is checked again afterwards because the
    // camera may have been destroyed meanwhile, and a missing camera gives nullopt.
    if (m_camera && m_camera->holdPictures)
        co_await awaitSignal(m_camera.get(), &FakeCamera::picturesReleased);
    if (!m_camera || m_camera->picturesFail)
        co_return std::nullopt;
    QFile file(path);
    // A path that cannot be opened for writing gives nullopt.
    if (!file.open(QIODevice::WriteOnly))
        co_return std::nullopt;
    file.write("photo");
    co_return path;
}

QCoro::Task<> FakeCameraController::close()
{
    if (m_camera)
        m_camera->events.append(QStringLiteral("close:") + m_id);
    co_return;
}

QCoro::Task<std::optional<QList<CameraDescription>>> FakeCamera::cameras()
{
    if (listFails)
        co_return std::nullopt;
    co_return list;
}

QCoro::Task<std::unique_ptr<CameraController>> FakeCamera::open(CameraDescription camera)
{
    QPointer<FakeCamera> self(this);
    // A held open waits for releaseOpens. If the camera was destroyed meanwhile, the result is a
    // null controller.
    if (holdOpens) {
        co_await awaitSignal(this, &FakeCamera::opensReleased);
        if (!self)
            co_return std::unique_ptr<CameraController>();
    }
    // A failing id gives a null controller and writes no open event.
    if (failingIds.contains(camera.id))
        co_return std::unique_ptr<CameraController>();
    events.append(QStringLiteral("open:") + camera.id);
    auto controller = std::make_unique<FakeCameraController>(camera.id, self);
    // The caller owns the controller; opened keeps only a QPointer, which reads null once the
    // controller is destroyed.
    opened.append(controller.get());
    co_return std::unique_ptr<CameraController>(std::move(controller));
}
