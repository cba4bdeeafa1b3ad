#pragma once

#include "platform/camera.h"

#include <QPointer>
#include <QStringList>

class FakeCamera;

// An open fake camera; its stills are small files with "photo" in them.
class FakeCameraController : public CameraController
{
    Q_OBJECT
public:
    FakeCameraController(QString id, QPointer<FakeCamera> camera);

    void setPreviewSink(QObject *sink) override { previewSink = sink; }
    QCoro::Task<std::optional<QString>> takePicture(QString path) override;
    QCoro::Task<> close() override;

    QPointer<QObject> previewSink;

private:
    QString m_id;
    QPointer<FakeCamera> m_camera;
};

// Cameras a test lists, with failures on request. Every open and close is written down in
// `events` ("open:<id>", "close:<id>", "picture:<id>").
class FakeCamera : public Camera
{
    Q_OBJECT
public:
    using Camera::Camera;

    QCoro::Task<std::optional<QList<CameraDescription>>> cameras() override;
    QCoro::Task<std::unique_ptr<CameraController>> open(CameraDescription camera) override;

    // Ends the opens held by `holdOpens`.
    void releaseOpens() { emit opensReleased(); }
    // Ends the stills held by `holdPictures`.
    void releasePictures() { emit picturesReleased(); }

    QList<CameraDescription> list;
    bool listFails = false;
    // Cameras whose open fails.
    QStringList failingIds;
    bool holdOpens = false;
    bool holdPictures = false;
    bool picturesFail = false;
    QStringList events;
    // Every controller opened, closed or not.
    QList<QPointer<FakeCameraController>> opened;

signals:
    void opensReleased();
    void picturesReleased();
};
