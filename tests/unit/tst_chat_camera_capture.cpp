/*
 * Drives ChatCameraCaptureScreenState against a FakeCamera and a MediaWorkFolder in a fresh
 * temporary directory for every test. Results are read from the page's getters, its closeRequested
 * signal, the fake's event log ("open:", "close:" and "picture:" followed by a camera id) and the
 * texts the page hands to showNote. Opening, switching and taking a picture finish later on the
 * event loop, so the tests wait with the QTRY macros instead of checking at once. Each page is
 * local to its test and is gone before cleanup tears down the camera, the folder and the
 * directory.
 */
#include "fake_camera.h"
#include "screens/chat/chat_camera_capture_screen.h"
#include "services/media/media_work_folder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Two cameras told apart by id; the fake's events name the camera by that id.
const CameraDescription front{QStringLiteral("front"), QStringLiteral("Front")};
const CameraDescription back{QStringLiteral("back"), QStringLiteral("Back")};

} // namespace

// The camera page's state against a fake camera: starting, switching, taking a photo, closing.
class TestChatCameraCapture : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init can build a fresh set for every test and cleanup can destroy
    // them in a chosen order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MediaWorkFolder> m_folder;
    std::unique_ptr<FakeCamera> m_camera;
    // Every text the page passes to showNote, in order.
    QStringList m_notes;

    // withCamera false hands the page no camera service at all, as the "no camera service" row
    // needs. The work folder is bound by reference, so m_folder must outlive every page made here.
    std::unique_ptr<ChatCameraCaptureScreenState> makePage(bool withCamera = true)
    {
        return std::make_unique<ChatCameraCaptureScreenState>(ChatCameraCaptureScreenState::Dependencies{
            .camera = withCamera ? m_camera.get() : nullptr,
            .workFolder = *m_folder,
            .showNote = [this](const QString &text) { m_notes.append(text); }});
    }

    // Only files are listed, so a photo left behind after a failed capture shows up here.
    QStringList filesInWorkFolder() const { return QDir(m_folder->path()).entryList(QDir::Files); }

private slots:
    void init()
    {
        // The directory comes first because the folder's path "media_tmp" lies inside it.
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = std::make_unique<MediaWorkFolder>(m_dir->filePath(QStringLiteral("media_tmp")));
        m_camera = std::make_unique<FakeCamera>();
        m_notes.clear();
    }

    void cleanup()
    {
        // Delivers events still queued before the objects they may reach are destroyed, camera
        // first and directory last.
        QCoreApplication::sendPostedEvents();
        m_camera.reset();
        m_folder.reset();
        m_dir.reset();
    }

    // service false gives the page a null camera, listFails makes the fake's listing fail, and
    // error is the text the page must show.
    void withoutACameraOnlyTheCloseButtonActs_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<QString>("error");
        QTest::newRow("no camera") << true << false << QStringLiteral("Keine Kamera verfügbar");
        QTest::newRow("no camera service") << false << false << QStringLiteral("Keine Kamera verfügbar");
        QTest::newRow("listing fails")
            << true << true << QStringLiteral("Kamera konnte nicht gestartet werden");
    }
    void withoutACameraOnlyTheCloseButtonActs()
    {
        QFETCH(bool, service);
        QFETCH(bool, listFails);
        QFETCH(QString, error);
        m_camera->listFails = listFails;
        auto page = makePage(service);
        QSignalSpy closing(page.get(), &ChatCameraCaptureScreenState::closeRequested);
        // The page starts initializing on its own, so the test waits until that ends.
        QTRY_VERIFY(!page->initializing());
        QCOMPARE(page->error(), error);
        QVERIFY(!page->cameraOpen());

        // Neither call may reach the fake: an empty event log proves that no camera was opened or
        // asked for a picture.
        page->switchCamera();
        page->capture();
        QVERIFY(!page->initializing());
        QVERIFY(!page->capturing());
        QVERIFY(m_camera->events.isEmpty());
        QCOMPARE(closing.count(), 0);

        page->close();
        QCOMPARE(closing.count(), 1);
        // A close without a photo carries a null path.
        QVERIFY(closing.first().first().isNull());
    }

    void withOneCameraTheSwitchDoesNothing()
    {
        m_camera->list = {front};
        auto page = makePage();
        QTRY_VERIFY(page->cameraOpen());
        QVERIFY(!page->initializing());
        QVERIFY(page->error().isEmpty());
        page->switchCamera();
        // With one camera the index stays 0, and the single "open:front" shows that the camera was
        // not reopened.
        QCOMPARE(page->cameraIndex(), 0);
        QVERIFY(!page->initializing());
        QCOMPARE(m_camera->events, QStringList{QStringLiteral("open:front")});
    }

    void theOpenCameraGetsThePreview()
    {
        m_camera->list = {front, back};
        // A plain object is enough here, because the test only checks which opened camera received
        // it.
        QObject sink;
        auto page = makePage();
        page->setPreviewSink(&sink);
        QTRY_VERIFY(page->cameraOpen());
        page->switchCamera();
        QTRY_VERIFY(!page->initializing());
        QCOMPARE(page->cameraIndex(), 1);
        // The first camera is closed before the second opens.
        QCOMPARE(m_camera->events, (QStringList{QStringLiteral("open:front"), QStringLiteral("close:front"),
                                                QStringLiteral("open:back")}));
        // One entry per opened camera. The first reads as null once it has been closed, and only
        // the second holds the sink.
        QCOMPARE(m_camera->opened.size(), 2);
        QVERIFY(!m_camera->opened.first());
        QCOMPARE(m_camera->opened.last()->previewSink.data(), &sink);
        page->capture();
        // The picture is asked of the camera that is open now, the back one.
        QTRY_COMPARE(m_camera->events.last(), QStringLiteral("picture:back"));
    }

    void aGoodSwitchAfterAFailedOneClearsTheErrorAndTheShutterWorks()
    {
        m_camera->list = {front, back};
        // Opening "back" fails, so the first switch leaves no camera open.
        m_camera->failingIds = {back.id};
        auto page = makePage();
        QSignalSpy closing(page.get(), &ChatCameraCaptureScreenState::closeRequested);
        QTRY_VERIFY(page->cameraOpen());

        page->switchCamera();
        QTRY_VERIFY(!page->initializing());
        QCOMPARE(page->error(), QStringLiteral("Kamerawechsel fehlgeschlagen"));
        QVERIFY(!page->cameraOpen());
        page->capture();
        QVERIFY(!page->capturing());

        // From index 1 of 2 the next switch wraps round to 0, and a successful open clears the
        // earlier error.
        page->switchCamera();
        QTRY_VERIFY(page->cameraOpen());
        QCOMPARE(page->cameraIndex(), 0);
        QVERIFY(page->error().isEmpty());
        page->capture();
        QTRY_COMPARE(closing.count(), 1);
        const QString path = closing.first().first().toString();
        // The photo must sit directly in the work folder, and its content is what the fake writes.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_folder->path()).absoluteFilePath());
        QFile photo(path);
        QVERIFY(photo.open(QIODevice::ReadOnly));
        QCOMPARE(photo.readAll(), QByteArray("photo"));
    }

    void aFailedCaptureSaysSoAndThePageStays()
    {
        m_camera->list = {front};
        m_camera->picturesFail = true;
        // Pictures stay pending until releasePictures, so the page stays in its capturing state
        // long enough to test the buttons.
        m_camera->holdPictures = true;
        auto page = makePage();
        QSignalSpy closing(page.get(), &ChatCameraCaptureScreenState::closeRequested);
        QTRY_VERIFY(page->cameraOpen());
        page->capture();
        QTRY_VERIFY(m_camera->events.contains(QStringLiteral("picture:front")));
        QVERIFY(page->capturing());
        // The buttons wait while the picture is taken.
        page->close();
        page->switchCamera();
        m_camera->holdPictures = false;
        m_camera->releasePictures();
        QTRY_VERIFY(!page->capturing());
        QCOMPARE(m_notes, QStringList{QStringLiteral("Fotoaufnahme fehlgeschlagen")});
        QCOMPARE(closing.count(), 0);
        QVERIFY(page->cameraOpen());
        // Waited for, because the failed photo's file may be removed only after the capture ends.
        QTRY_VERIFY(filesInWorkFolder().isEmpty());

        m_camera->picturesFail = false;
        page->capture();
        QTRY_COMPARE(closing.count(), 1);
        QCOMPARE(filesInWorkFolder().size(), 1);
    }

    void aCameraThatOpensAfterThePageClosedIsClosedAtOnce_data()
    {
        // The page is either left alive after its close button or destroyed before the camera
        // opens.
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("close button") << false;
        QTest::newRow("page gone") << true;
    }
    void aCameraThatOpensAfterThePageClosedIsClosedAtOnce()
    {
        QFETCH(bool, destroyed);
        m_camera->list = {front};
        // The open stays pending, so the close below happens while the page is still initializing.
        m_camera->holdOpens = true;
        auto page = makePage();
        QSignalSpy closing(page.get(), &ChatCameraCaptureScreenState::closeRequested);
        QTRY_VERIFY(page->initializing());
        // Lets the pending open request reach the fake before the page is closed.
        QCoreApplication::processEvents();
        page->close();
        // The close is signalled at once, without waiting for the pending open.
        QCOMPARE(closing.count(), 1);
        QVERIFY(closing.first().first().isNull());
        if (destroyed)
            page.reset();
        // The camera opens only now, and it must be closed straight after, whether or not the page
        // still exists.
        m_camera->releaseOpens();
        QTRY_COMPARE(m_camera->events,
                     (QStringList{QStringLiteral("open:front"), QStringLiteral("close:front")}));
        if (page)
            QVERIFY(!page->cameraOpen());
    }

    void theEndOfThePageClosesItsCamera()
    {
        m_camera->list = {front};
        auto page = makePage();
        QTRY_VERIFY(page->cameraOpen());
        page.reset();
        // A plain compare, not a wait: destroying the page has already closed its camera.
        QCOMPARE(m_camera->events,
                 (QStringList{QStringLiteral("open:front"), QStringLiteral("close:front")}));
    }
};

QTEST_GUILESS_MAIN(TestChatCameraCapture)
#include "tst_chat_camera_capture.moc"
