/*
 * Shows ChatCameraCaptureScreen.qml in a QQuickView with the page state passed in as its "state"
 * property, finds items by name and clicks them to check what the user sees and can do.
 * QmlWarnings gathers the engine's warnings, and each test ends by requiring that there are none.
 * The temporary directory, the work folder and the fake camera are members shared by both tests,
 * so each test sets the camera list it needs.
 */
#include "fake_camera.h"
#include "qml_test_setup.h"
#include "screens/chat/chat_camera_capture_screen.h"
#include "services/media/media_work_folder.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>

#include <memory>

// The camera page as the user sees it, against a fake camera.
class TestChatCameraCaptureView : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object; the work folder made in initTestCase lies inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<MediaWorkFolder> m_folder;
    FakeCamera m_camera;

    std::unique_ptr<ChatCameraCaptureScreenState> makePage()
    {
        // The page gets no showNote callback.
        return std::make_unique<ChatCameraCaptureScreenState>(ChatCameraCaptureScreenState::Dependencies{
            .camera = &m_camera, .workFolder = *m_folder, .showNote = {}});
    }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<MediaWorkFolder>(m_dir.filePath(QStringLiteral("media_tmp")));
    }

    // Without a camera the page says so, the shutter takes no tap, and the close button closes
    // the page without a photo.
    void withoutACameraOnlyTheCloseButtonActs()
    {
        // An empty list, so there is no camera to open.
        m_camera.list = {};
        auto page = makePage();
        QSignalSpy closing(page.get(), &ChatCameraCaptureScreenState::closeRequested);
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        // The page state goes in as the QML file's "state" property, and the view is shown at 540
        // by 720.
        QVERIFY(showView(view, QStringLiteral("screens/chat/ChatCameraCaptureScreen.qml"),
                         {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, {540, 720}));
        QQuickItem *error = findItem(view, QStringLiteral("cameraError"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(), QStringLiteral("Keine Kamera verfügbar"));
        QVERIFY(!findItem(view, QStringLiteral("cameraSpinner"))->isVisible());
        QVERIFY(!findItem(view, QStringLiteral("cameraPreview"))->isVisible());
        // The shutter bar is disabled, which is why the clicks on the shutter and the switch below
        // change nothing.
        QVERIFY(!findItem(view, QStringLiteral("cameraShutterBar"))->isEnabled());
        keepShot(view, QStringLiteral("35-camera-without-camera"));

        clickItem(view, findItem(view, QStringLiteral("cameraShutter")));
        clickItem(view, findItem(view, QStringLiteral("cameraSwitch")));
        QCOMPARE(closing.count(), 0);
        clickItem(view, findItem(view, QStringLiteral("cameraClose")));
        QCOMPARE(closing.count(), 1);
        QVERIFY(closing.first().first().isNull());
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // With a camera its picture goes to the page's video output, and the shutter closes the page
    // with the photo's path.
    void theShutterTakesThePhoto()
    {
        const CameraDescription front{QStringLiteral("front"), QStringLiteral("Front")};
        m_camera.list = {front};
        auto page = makePage();
        QSignalSpy closing(page.get(), &ChatCameraCaptureScreenState::closeRequested);
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(showView(view, QStringLiteral("screens/chat/ChatCameraCaptureScreen.qml"),
                         {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, {540, 720}));
        QTRY_VERIFY(page->cameraOpen());
        // The sink the page gives the camera must be a QVideoSink, the one behind the preview.
        QVERIFY(qobject_cast<QVideoSink *>(m_camera.opened.last()->previewSink.data()));
        QVERIFY(findItem(view, QStringLiteral("cameraPreview"))->isVisible());
        QVERIFY(!findItem(view, QStringLiteral("cameraError"))->isVisible());
        clickItem(view, findItem(view, QStringLiteral("cameraShutter")));
        // Spins the event loop until the photo is taken and the page asks to close.
        QVERIFY(closing.wait());
        QVERIFY(closing.first().first().toString().endsWith(QLatin1StringView(".jpg")));
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }
};

// QTEST_MAIN, not the GUI-less variant, because a QQuickView needs a GUI application.
QTEST_MAIN(TestChatCameraCaptureView)
#include "tst_chat_camera_capture_view.moc"
