/*
 * Offers the machine's cameras through Qt Multimedia: listing them and opening one into a
 * controller.
 */
#pragma once

#include "platform/camera.h"

// The machine's cameras through Qt Multimedia.
class MediaCamera : public Camera
{
    Q_OBJECT
public:
    using Camera::Camera;

    QCoro::Task<std::optional<QList<CameraDescription>>> cameras() override;
    QCoro::Task<std::unique_ptr<CameraController>> open(CameraDescription camera) override;
};
