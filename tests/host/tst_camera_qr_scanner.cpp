/*
 * Shows CameraQrScanner made-up frames through a QVideoSink and counts its detected and frameRead
 * signals. codeImage draws a ZXing QR matrix with a quiet zone, scene places 220-pixel codes on a
 * white 1280x720 picture at given centres and angles, noise fills a picture with random black and
 * white pixels, and frameOf copies a picture into a BGRA or NV12 frame. showAndRead hands over one
 * frame and waits until frameRead confirms it was read, so the steps of a test happen in order.
 * The tests cover repeats, reappearance after misses, order by centrality, codeless and empty
 * frames, hand-over cost, preview, stop, and a machine without a camera.
 */
#include "services/camera_qr_scanner.h"
#include "services/qr_code_scanner_service.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QCameraDevice>
#include <QElapsedTimer>
#include <QImage>
#include <QMediaDevices>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace {

// Every scene and noise picture has this size, and all placed codes lie inside it.
const QSize frameSize(1280, 720);

// One code drawn into a frame: its text, where its centre lies and how far it is turned.
struct PlacedCode
{
    QString text;
    QPoint centre;
    // In degrees clockwise, as QPainter::rotate takes it.
    qreal angle = 0;
};

// A QR code of `text`, `side` pixels wide including a quiet zone of four modules.
QImage codeImage(const QString &text, int side)
{
    // With no margin and zero width and height the matrix comes back at one element per module,
    // and the quiet zone is added by hand below.
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(text.toStdWString(), 0, 0);
    // A 25-module matrix gives a 33-pixel image: four white modules on each side.
    const int modules = matrix.width() + 8;
    QImage image(modules, modules, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, y))
                image.setPixel(x + 4, y + 4, qRgb(0, 0, 0));
        }
    }
    // Fast transformation scales by nearest neighbour, so modules stay pure black or white even
    // though 220 is not a multiple of the module count.
    return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage scene(const QList<PlacedCode> &codes)
{
    QImage image(frameSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const PlacedCode &code : codes) {
        painter.save();
        painter.translate(code.centre);
        painter.rotate(code.angle);
        // The offset is half of 220, so the code is centred on its point and turns about its own
        // middle.
        painter.drawImage(QPoint(-110, -110), codeImage(code.text, 220));
        painter.restore();
    }
    return image;
}

QImage noise()
{
    QImage image(frameSize, QImage::Format_ARGB32);
    // Random pixels with no structure give the reader nothing to find, and each call gives a
    // different picture.
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random->bounded(2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return image;
}

QVideoFrame frameOf(const QImage &picture, QVideoFrameFormat::PixelFormat format)
{
    QVideoFrame frame(QVideoFrameFormat(picture.size(), format));
    // A frame that cannot be mapped comes back empty.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // For NV12 the luma plane gets the grey picture row by row at the frame's own stride, which
    // may be wider than the image; both chroma channels are set to 128, the neutral value, so the
    // frame carries no colour.
    if (format == QVideoFrameFormat::Format_NV12) {
        const QImage luma = picture.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < luma.height(); ++y)
            std::copy_n(luma.constScanLine(y), luma.width(), frame.bits(0) + y * frame.bytesPerLine(0));
        std::fill_n(frame.bits(1), frame.mappedBytes(1), uchar(128));
    } else {
        // ARGB32 lies in memory as blue, green, red, alpha.
        const QImage bgra = picture.convertToFormat(QImage::Format_ARGB32);
        // Each row is width times four bytes, 5120 for 1280 pixels, copied at the frame's stride.
        for (int y = 0; y < bgra.height(); ++y)
            std::copy_n(bgra.constScanLine(y), bgra.width() * 4, frame.bits(0) + y * frame.bytesPerLine(0));
    }
    // Unmapping before returning leaves the frame ready for the sink to hand on.
    frame.unmap();
    return frame;
}

// Shows the scanner one frame and waits until it has read it.
bool showAndRead(QVideoSink &sink, QSignalSpy &read, const QVideoFrame &frame)
{
    // Counting before the hand-over means only a read that happens after it ends the wait, within
    // ten seconds.
    const qsizetype before = read.count();
    sink.setVideoFrame(frame);
    return QTest::qWaitFor([&] { return read.count() > before; }, 10000);
}

const QString friendCode = QStringLiteral("3f2b8c1e-9a7d-4e21-b5c3-0d9e8f7a6b54");
const QString gatheringCode = QStringLiteral("lumtra-gathering:ab/c");

} // namespace

// Needed so the pixel format can be a test data column.
Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

class TestCameraQrScanner : public QObject
{
    Q_OBJECT
private slots:
    // However often the same code is seen in a row, it is reported once.
    void reportsACodeOnceWhileInView_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<qreal>("angle");
        const auto bgra = QVideoFrameFormat::Format_BGRA8888;
        const auto nv12 = QVideoFrameFormat::Format_NV12;
        QTest::newRow("BGRA, centred") << bgra << QPoint(640, 360) << 0.0;
        QTest::newRow("NV12, centred") << nv12 << QPoint(640, 360) << 0.0;
        QTest::newRow("BGRA, top left") << bgra << QPoint(180, 160) << 0.0;
        // Turned by 90 degrees at (1080, 560), the 220-pixel code reaches 1190 and 670, still
        // inside 1280 by 720.
        QTest::newRow("NV12, bottom right, on its side") << nv12 << QPoint(1080, 560) << 90.0;
        QTest::newRow("BGRA, tilted") << bgra << QPoint(900, 400) << 30.0;
        QTest::newRow("NV12, upside down") << nv12 << QPoint(400, 300) << 180.0;
    }

    void reportsACodeOnceWhileInView()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(QPoint, centre);
        QFETCH(qreal, angle);
        QVideoSink sink;
        CameraQrScanner scanner(&sink);
        QSignalSpy detected(&scanner, &QrCodeScanner::detected);
        QSignalSpy read(&scanner, &CameraQrScanner::frameRead);
        scanner.start();
        // A camera hands over a new frame each time; the sink passes over a repeated one.
        const QImage picture = scene({{friendCode, centre, angle}});
        // Ten reads of the same code give one report.
        for (int i = 0; i < 10; ++i)
            QVERIFY(showAndRead(sink, read, frameOf(picture, format)));
        QCOMPARE(detected.count(), 1);
        QCOMPARE(detected.first().first().toStringList(), QStringList{friendCode});
    }

    // A code comes back as new only after three read frames in a row missed it.
    void reportsAgainAfterThreeMisses_data()
    {
        QTest::addColumn<int>("misses");
        QTest::addColumn<int>("reports");
        // Starting from the first sighting, two empty frames still count as in view, so the code's
        // return gives no new report; three empty frames make it new, and its return is the second
        // report.
        QTest::newRow("two misses") << 2 << 1;
        QTest::newRow("three misses") << 3 << 2;
    }

    void reportsAgainAfterThreeMisses()
    {
        QFETCH(int, misses);
        QFETCH(int, reports);
        QVideoSink sink;
        CameraQrScanner scanner(&sink);
        QSignalSpy detected(&scanner, &QrCodeScanner::detected);
        QSignalSpy read(&scanner, &CameraQrScanner::frameRead);
        scanner.start();
        const auto nv12 = QVideoFrameFormat::Format_NV12;
        const QImage code = scene({{friendCode, QPoint(640, 360)}});
        const QImage empty = scene({});
        QVERIFY(showAndRead(sink, read, frameOf(code, nv12)));
        for (int i = 0; i < misses; ++i)
            QVERIFY(showAndRead(sink, read, frameOf(empty, nv12)));
        QVERIFY(showAndRead(sink, read, frameOf(code, nv12)));
        QCOMPARE(detected.count(), reports);
    }

    void reportsTheCentralCodeFirst_data()
    {
        QTest::addColumn<QString>("central");
        QTest::addColumn<QString>("aside");
        QTest::newRow("friend in the middle") << friendCode << gatheringCode;
        QTest::newRow("gathering in the middle") << gatheringCode << friendCode;
    }

    void reportsTheCentralCodeFirst()
    {
        QFETCH(QString, central);
        QFETCH(QString, aside);
        QVideoSink sink;
        CameraQrScanner scanner(&sink);
        QSignalSpy detected(&scanner, &QrCodeScanner::detected);
        QSignalSpy read(&scanner, &CameraQrScanner::frameRead);
        scanner.start();
        // The aside code sits near the top left corner, while the central one lies 60 and 20
        // pixels from the frame's middle at (640, 360); a single report carries both texts,
        // central first.
        const QImage picture = scene({{aside, QPoint(160, 140)}, {central, QPoint(700, 380)}});
        QVERIFY(showAndRead(sink, read, frameOf(picture, QVideoFrameFormat::Format_BGRA8888)));
        QCOMPARE(detected.count(), 1);
        QCOMPARE(detected.first().first().toStringList(), (QStringList{central, aside}));
    }

    void readsNothingWithoutACode_data()
    {
        QTest::addColumn<QImage>("picture");
        // Noise is drawn once, when the data is built, and both formats in the row show that same
        // picture.
        QTest::newRow("noise") << noise();
        QTest::newRow("blank") << scene({});
    }

    void readsNothingWithoutACode()
    {
        QFETCH(QImage, picture);
        QVideoSink sink;
        CameraQrScanner scanner(&sink);
        QSignalSpy detected(&scanner, &QrCodeScanner::detected);
        QSignalSpy read(&scanner, &CameraQrScanner::frameRead);
        scanner.start();
        QVERIFY(showAndRead(sink, read, frameOf(picture, QVideoFrameFormat::Format_BGRA8888)));
        QVERIFY(showAndRead(sink, read, frameOf(picture, QVideoFrameFormat::Format_NV12)));
        QCOMPARE(detected.count(), 0);
    }

    // Frames without a picture are passed over; the next real one is read.
    void passesOverEmptyFrames_data()
    {
        QTest::addColumn<QVideoFrame>("empty");
        // Three empty kinds: a default frame, a frame with no size, and a frame with an invalid
        // pixel format.
        QTest::newRow("no frame") << QVideoFrame();
        QTest::newRow("no size") << QVideoFrame(QVideoFrameFormat(QSize(), QVideoFrameFormat::Format_NV12));
        QTest::newRow("no format") << QVideoFrame(
            QVideoFrameFormat(frameSize, QVideoFrameFormat::Format_Invalid));
    }

    void passesOverEmptyFrames()
    {
        QFETCH(QVideoFrame, empty);
        QVideoSink sink;
        CameraQrScanner scanner(&sink);
        QSignalSpy detected(&scanner, &QrCodeScanner::detected);
        scanner.start();
        // The empty frame and a real one are handed over one after the other without waiting, so
        // the empty one must not stop the scanner from reading the next.
        sink.setVideoFrame(empty);
        sink.setVideoFrame(
            frameOf(scene({{friendCode, QPoint(640, 360)}}), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(detected.wait(10000));
        QCOMPARE(detected.first().first().toStringList(), QStringList{friendCode});
    }

    // While the reader works on a frame, handing over the next ones costs the camera almost nothing.
    void framesDoNotWaitForTheReader()
    {
        QVideoSink sink;
        CameraQrScanner scanner(&sink);
        QSignalSpy read(&scanner, &CameraQrScanner::frameRead);
        scanner.start();
        // The first frame is noise, so the reader works through a whole frame and finds nothing
        // while the nine others arrive.
        const QVideoFrame busy = frameOf(noise(), QVideoFrameFormat::Format_BGRA8888);
        // Fresh frames each time: the sink passes over one equal to the frame it holds.
        const QImage picture = noise();
        QList<QVideoFrame> next;
        for (int i = 0; i < 9; ++i)
            next.append(frameOf(picture, QVideoFrameFormat::Format_NV12));
        sink.setVideoFrame(busy);
        QList<qint64> costs;
        for (const QVideoFrame &frame : next) {
            QElapsedTimer clock;
            clock.start();
            sink.setVideoFrame(frame);
            costs.append(clock.nsecsElapsed());
        }
        // All nine hand-overs must have finished before any frameRead is seen.
        QCOMPARE(read.count(), 0);
        // The median of nine costs, index 4 after sorting, must stay under one millisecond, so one
        // slow hand-over does not fail the test; the message gives the median in nanoseconds.
        std::sort(costs.begin(), costs.end());
        QVERIFY2(costs.at(costs.size() / 2) < 1'000'000,
                 qPrintable(QString::number(costs.at(costs.size() / 2))));
        // The reader still gets to a frame afterwards.
        QVERIFY(read.wait(10000));
    }

    // The preview gets every frame, the ones the reader skips too.
    void feedsThePreview()
    {
        QVideoSink sink;
        QVideoSink preview;
        CameraQrScanner scanner(&sink);
        scanner.setPreviewSink(&preview);
        scanner.start();
        const QVideoFrame frame = frameOf(scene({}), QVideoFrameFormat::Format_NV12);
        sink.setVideoFrame(frame);
        // The preview holds the very frame the sink was given, right after the hand-over.
        QCOMPARE(preview.videoFrame(), frame);
        // Not a sink: no picture, and no harm.
        QObject other;
        // Another object as preview takes the place of the sink, so the old preview keeps its last
        // frame when the next one arrives.
        scanner.setPreviewSink(&other);
        sink.setVideoFrame(QVideoFrame());
        QCOMPARE(preview.videoFrame(), frame);
    }

    void reportsNothingOnceStopped()
    {
        QVideoSink sink;
        CameraQrScanner scanner(&sink);
        QSignalSpy detected(&scanner, &QrCodeScanner::detected);
        QSignalSpy read(&scanner, &CameraQrScanner::frameRead);
        scanner.start();
        // Stopped before any frame arrives, the scanner reads nothing within half a second and
        // reports nothing.
        scanner.stop();
        sink.setVideoFrame(
            frameOf(scene({{friendCode, QPoint(640, 360)}}), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(!read.wait(500));
        QCOMPARE(detected.count(), 0);
    }

    // Without a camera device the scanner says so and its start fails instead of hanging.
    void withoutADeviceThereIsNoCamera()
    {
        // Only the path with no device is tested, so machines that have a camera skip it.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        QrCodeScannerService scanner;
        QSignalSpy failed(&scanner, &QrCodeScanner::failed);
        QVERIFY(!scanner.hasCamera());
        scanner.start();
        // The failure is counted right after start, without waiting, so it is signalled before
        // start returns.
        QCOMPARE(failed.count(), 1);
        QVERIFY(!scanner.hasTorch());
        scanner.stop();
    }
};

QTEST_MAIN(TestCameraQrScanner)
#include "tst_camera_qr_scanner.moc"
