/*
 * Forwards camera queries to a Camera made by the media player library on first use. loaded
 * resolves the entry once, and if it fails every later call answers with nothing.
 */
#include "services/camera_service.h"

CameraService::~CameraService() = default;

Camera *CameraService::loaded()
{
    if (m_loaded)
        return m_cameras.get();
    // The flag is set before resolving, so a library that fails to load is not tried again.
    m_loaded = true;
    const auto create = reinterpret_cast<CreateCamera>(resolveMediaPlayerEntry(cameraEntry, "Camera"));
    if (create)
        m_cameras.reset(create());
    return m_cameras.get();
}

QCoro::Task<std::optional<QList<CameraDescription>>> CameraService::cameras()
{
    Camera *cameras = loaded();
    // Without the library the answer is nullopt, not an empty list.
    if (!cameras)
        co_return std::nullopt;
    co_return co_await cameras->cameras();
}

QCoro::Task<std::unique_ptr<CameraController>> CameraService::open(CameraDescription camera)
{
    Camera *cameras = loaded();
    if (!cameras)
        co_return std::unique_ptr<CameraController>();
    co_return co_await cameras->open(std::move(camera));
}
