#pragma once

#include "platform/camera.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class MediaWorkFolder;
class Router;

// The page that takes one photo for the conversation: it opens the first camera at once, switches
// to the next on request and closes with the photo's path, or without a result. Photos go to the
// program's own media folder. A camera is closed before the next one opens and when the page ends,
// also one that finishes opening after the page has closed.
class ChatCameraCaptureScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the conversation")
    Q_PROPERTY(int cameraCount READ cameraCount NOTIFY changed)
    Q_PROPERTY(int cameraIndex READ cameraIndex NOTIFY changed)
    Q_PROPERTY(bool initializing READ initializing NOTIFY changed)
    Q_PROPERTY(bool capturing READ capturing NOTIFY changed)
    // Shown instead of the picture; empty while there is none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // A camera is open and shows its picture.
    Q_PROPERTY(bool cameraOpen READ cameraOpen NOTIFY changed)

public:
    struct Dependencies
    {
        // Missing: the page says that there is no camera.
        QPointer<Camera> camera;
        MediaWorkFolder &workFolder;
        // A short note in the snack bar's default colour.
        std::function<void(const QString &)> showNote;
    };

    explicit ChatCameraCaptureScreenState(Dependencies dependencies, QObject *parent = nullptr);
    ~ChatCameraCaptureScreenState() override;

    // Shows the page above the window until it closes: the photo's path, none without one.
    static QCoro::Task<std::optional<QString>> takePhoto(QPointer<Router> router, Dependencies dependencies);

    int cameraCount() const { return int(m_cameras.size()); }
    int cameraIndex() const { return m_cameraIndex; }
    bool initializing() const { return m_initializing; }
    bool capturing() const { return m_capturing; }
    QString error() const { return m_error; }
    bool cameraOpen() const { return m_controller != nullptr; }

    // Where the view shows the picture (a video output's sink).
    Q_INVOKABLE void setPreviewSink(QObject *sink);
    Q_INVOKABLE void switchCamera();
    // The shutter.
    Q_INVOKABLE void capture();
    // The close button: closes without a photo.
    Q_INVOKABLE void close();

signals:
    void changed();
    // The page should close with `result`: the photo's path, or null.
    void closeRequested(const QVariant &result);

private:
    QCoro::Task<> initCamera();
    // Starts camera `index` with the page waiting; `failureText` is the error when it does not.
    QCoro::Task<> showCamera(int index, QString failureText);
    // Closes the open camera and opens camera `index`; false when it does not start.
    QCoro::Task<bool> startController(int index);
    QCoro::Task<> captureTask();
    bool open() const { return !m_closed; }

    Dependencies m_deps;
    QList<CameraDescription> m_cameras;
    int m_cameraIndex = 0;
    bool m_initializing = true;
    bool m_capturing = false;
    QString m_error;
    std::unique_ptr<CameraController> m_controller;
    QPointer<QObject> m_previewSink;
    bool m_closed = false;
};
