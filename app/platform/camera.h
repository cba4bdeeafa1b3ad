#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// One camera of the machine as the platform lists it.
struct CameraDescription
{
    QString id;
    QString name;

    bool operator==(const CameraDescription &) const = default;
};

// One open camera: at its highest resolution, without audio, taking JPEG stills.
class LUMTRA_PLATFORM_EXPORT CameraController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Where the picture goes: a video output's sink, passed as a plain object so this library
    // needs no multimedia module; anything else, or none, shows no picture.
    virtual void setPreviewSink(QObject *sink) = 0;
    // Takes one still into `path`: that path, or none when the picture could not be taken.
    virtual QCoro::Task<std::optional<QString>> takePicture(QString path) = 0;
    // Turns the camera off; the controller takes no more pictures.
    virtual QCoro::Task<> close() = 0;
};

// The machine's cameras.
class LUMTRA_PLATFORM_EXPORT Camera : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "camera";

    using PlatformService::PlatformService;

    // The cameras there are; none when they cannot be listed.
    virtual QCoro::Task<std::optional<QList<CameraDescription>>> cameras() = 0;
    // Opens `camera`; null when it does not start.
    virtual QCoro::Task<std::unique_ptr<CameraController>> open(CameraDescription camera) = 0;
};
