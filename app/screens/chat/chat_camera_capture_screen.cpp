/*
 * Runs the full-screen page that takes one photo. `takePhoto` pushes the page on the router and
 * waits for the value it is popped with. The constructor starts `initCamera`, which lists the
 * cameras and opens the one at `m_cameraIndex` through `showCamera` and `startController`.
 * `capture` reserves a file in the work folder, has the open controller write the picture there
 * and asks to close with that path. Every coroutine keeps a QPointer to the page and checks
 * `open()` after each await, because the page can close or be destroyed while it waits.
 */
#include "screens/chat/chat_camera_capture_screen.h"

#include "navigation/route_page.h"
#include "navigation/router.h"
#include "services/media/media_work_folder.h"

#include <QDebug>

namespace {

const QString noCameraText = QStringLiteral("Keine Kamera verfügbar");
const QString startFailedText = QStringLiteral("Kamera konnte nicht gestartet werden");
const QString switchFailedText = QStringLiteral("Kamerawechsel fehlgeschlagen");
const QString captureFailedText = QStringLiteral("Fotoaufnahme fehlgeschlagen");

// Turns off a camera that nobody shows any more; it ends with its close.
QCoro::Task<> closeUnused(std::unique_ptr<CameraController> controller)
{
    co_await controller->close();
}

} // namespace

ChatCameraCaptureScreenState::ChatCameraCaptureScreenState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    initCamera();
}

QCoro::Task<std::optional<QString>> ChatCameraCaptureScreenState::takePhoto(QPointer<Router> router,
                                                                            Dependencies dependencies)
{
    if (!router)
        co_return std::nullopt;
    // The lambda checks the top page before popping. Without that check, a late closeRequested
    // would close whatever page the user opened above the camera.
    auto *page = new ChatCameraCaptureScreenState(std::move(dependencies));
    connect(page, &ChatCameraCaptureScreenState::closeRequested, router,
            [router, page](const QVariant &result) {
                // Another page may lie above the camera by now: close only the camera.
                if (router && router->currentPage() && router->currentPage()->state() == page)
                    router->pop(result);
            });
    const QUrl view(QStringLiteral("qrc:/Lumtra/screens/chat/ChatCameraCaptureScreen.qml"));
    const QVariant result = co_await router->pushPage(view, page);
    // `close()` emits a null QVariant, which ends here as no photo. A capture emits the path
    // string.
    if (result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}

ChatCameraCaptureScreenState::~ChatCameraCaptureScreenState()
{
    // A coroutine that resumes after this sees `open()` false and returns. It never touches the
    // controller, which goes to `closeUnused`.
    m_closed = true;
    if (m_controller)
        closeUnused(std::move(m_controller));
}

void ChatCameraCaptureScreenState::setPreviewSink(QObject *sink)
{
    m_previewSink = sink;
    if (m_controller)
        m_controller->setPreviewSink(sink);
}

QCoro::Task<> ChatCameraCaptureScreenState::initCamera()
{
    QPointer<ChatCameraCaptureScreenState> self(this);
    QPointer<Camera> camera = m_deps.camera;
    std::optional<QList<CameraDescription>> cameras;
    // With no camera service, an empty list stands in. The page then shows noCameraText rather
    // than startFailedText.
    if (camera)
        cameras = co_await camera->cameras();
    else
        cameras = QList<CameraDescription>();
    if (!self || !open())
        co_return;
    if (cameras && !cameras->isEmpty()) {
        m_cameras = *cameras;
        co_await showCamera(m_cameraIndex, startFailedText);
        co_return;
    }
    m_initializing = false;
    // A list that came back empty means there is no camera. A nullopt means listing failed, so the
    // start failed.
    m_error = cameras ? noCameraText : startFailedText;
    emit changed();
}

QCoro::Task<> ChatCameraCaptureScreenState::showCamera(int index, QString failureText)
{
    QPointer<ChatCameraCaptureScreenState> self(this);
    m_initializing = true;
    emit changed();
    const bool started = co_await startController(index);
    if (!self || !open())
        co_return;
    m_initializing = false;
    // On success `startController` has already cleared `m_error`. On failure the older error text
    // is replaced by the one for this step.
    if (!started)
        m_error = failureText;
    emit changed();
}

QCoro::Task<bool> ChatCameraCaptureScreenState::startController(int index)
{
    QPointer<ChatCameraCaptureScreenState> self(this);
    // The old controller leaves `m_controller` before its close is awaited, so `cameraOpen` turns
    // false at once and the changed signal tells the view.
    if (std::unique_ptr<CameraController> previous = std::move(m_controller)) {
        emit changed();
        co_await previous->close();
        if (!self || !open())
            co_return false;
    }
    QPointer<Camera> camera = m_deps.camera;
    if (!camera || index < 0 || index >= m_cameras.size())
        co_return false;
    std::unique_ptr<CameraController> controller = co_await camera->open(m_cameras.at(index));
    if (!self || !open()) {
        // Its light would stay on.
        if (controller)
            co_await controller->close();
        co_return false;
    }
    if (!controller) {
        qDebug() << "[CameraCapture] camera" << index << "did not start";
        co_return false;
    }
    m_controller = std::move(controller);
    m_controller->setPreviewSink(m_previewSink);
    m_error.clear();
    co_return true;
}

void ChatCameraCaptureScreenState::switchCamera()
{
    if (m_cameras.size() < 2 || m_capturing)
        return;
    // The index wraps: with three cameras, index 2 goes to 0. It moves even if that camera then
    // fails to start.
    m_cameraIndex = (m_cameraIndex + 1) % int(m_cameras.size());
    showCamera(m_cameraIndex, switchFailedText);
}

void ChatCameraCaptureScreenState::capture()
{
    // `m_capturing` blocks a second shutter press, switching and closing until the capture has
    // ended.
    if (!m_controller || m_capturing)
        return;
    captureTask();
}

QCoro::Task<> ChatCameraCaptureScreenState::captureTask()
{
    QPointer<ChatCameraCaptureScreenState> self(this);
    QPointer<MediaWorkFolder> folder(&m_deps.workFolder);
    m_capturing = true;
    emit changed();
    const QString path = co_await folder->reserve(QStringLiteral("camera"), QStringLiteral("jpg"));
    // If the page closed during the reservation, the reserved file is given back so that it does
    // not stay in the work folder.
    if (!self || !open() || !folder) {
        if (folder && !path.isEmpty())
            co_await folder->release(path);
        co_return;
    }
    std::optional<QString> taken;
    if (!path.isEmpty() && m_controller)
        taken = co_await m_controller->takePicture(path);
    if (!self || !open()) {
        // Nobody takes the photo any more.
        if (folder && !path.isEmpty())
            co_await folder->release(path);
        co_return;
    }
    if (taken) {
        // `m_capturing` stays true and `m_closed` is set, so a later close button press cannot
        // emit a second result. The file at the path now belongs to whoever receives the result.
        m_closed = true;
        emit closeRequested(*taken);
        co_return;
    }
    // The failed capture's reserved file is released before the page allows a new try.
    if (!path.isEmpty())
        co_await folder->release(path);
    if (!self || !open())
        co_return;
    m_capturing = false;
    emit changed();
    if (m_deps.showNote)
        m_deps.showNote(captureFailedText);
}

void ChatCameraCaptureScreenState::close()
{
    // While a capture runs, its task decides the result, and once closed the page never asks
    // again.
    if (m_capturing || m_closed)
        return;
    m_closed = true;
    emit closeRequested(QVariant());
}
