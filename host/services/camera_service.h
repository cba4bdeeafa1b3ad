#pragma once

#include "platform/camera.h"
#include "services/media_player_entry.h"

// The machine's cameras, loaded with the first use from the media player library, so a start
// loads no Qt Multimedia. Every call goes to the cameras made there.
class CameraService : public Camera
{
    Q_OBJECT
public:
    using Camera::Camera;
    ~CameraService() override;

    QCoro::Task<std::optional<QList<CameraDescription>>> cameras() override;
    QCoro::Task<std::unique_ptr<CameraController>> open(CameraDescription camera) override;

private:
    // Null when the library does not load.
    Camera *loaded();

    std::unique_ptr<Camera> m_cameras;
    bool m_loaded = false;
};
