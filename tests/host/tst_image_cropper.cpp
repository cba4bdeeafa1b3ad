/*
 * Checks the square crop frame's rules without a window, then drives the cropping dialog inside
 * one shared QQuickView. CropGeometry's functions fit a wanted rectangle into a picture and zoom a
 * frame inside it. CropFrame keeps one frame that moves, zooms and resizes under the same limits.
 * DialogImageCropper::writeCrop writes a frame as a picture file, and crop opens the dialog and
 * answers true or false. Each crop starts through cropInto without being awaited, and QTRY macros
 * turn the event loop until its answer is set.
 */
#include "log_capture.h"
#include "services/crop_frame.h"
#include "services/crop_geometry.h"
#include "services/dialog_image_cropper.h"

#include <QCoroTask>
#include <QImage>
#include <QImageReader>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a crop to its end and notes the answer.
QCoro::Task<> cropInto(DialogImageCropper *cropper, QString source, QString target,
                       std::optional<bool> *answer)
{
    *answer = co_await cropper->crop(source, target);
}

// Searches all QObject descendants by objectName, so named QML items inside the dialog are found;
// it gives null when no item has the name, which each caller checks with QVERIFY.
QQuickItem *findItem(QObject *root, const QString &name)
{
    return root->findChild<QQuickItem *>(name);
}

} // namespace

// The square frame's rules without a window, and the dialog that shows it.
class TestImageCropper : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every slot, so the window stays shown and sized for the dialog tests to
    // click into. Every written file lands in the one temporary folder.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_window.resize(1000, 760);
        m_window.setColor(QColor(18, 18, 18));
        m_window.show();
    }

    void fitted_data();
    void fitted();
    void zoomed_data();
    void zoomed();
    void frameMoves();
    void writeCrop_data();
    void writeCrop();
    void unreadablePicture();
    void dialog_data();
    void dialog();

private:
    QString picture(int width, int height, const QString &name);

    QTemporaryDir m_folder;
    QQuickView m_window;
};

// Writes a solid-coloured PNG of the given size into the temporary folder and returns its path;
// whether the save worked is not checked.
QString TestImageCropper::picture(int width, int height, const QString &name)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 200));
    const QString path = m_folder.filePath(name);
    image.save(path, "PNG");
    return path;
}

void TestImageCropper::fitted_data()
{
    QTest::addColumn<QRectF>("wanted");
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QRectF>("frame");

    const QSizeF wide(800, 600);
    QTest::newRow("inside stays") << QRectF(10, 20, 100, 100) << wide << QRectF(10, 20, 100, 100);
    // A 300 by 120 wish keeps its corner and takes the shorter side, 120, for both sides.
    QTest::newRow("not square: the shorter side")
        << QRectF(10, 20, 300, 120) << wide << QRectF(10, 20, 120, 120);
    // 750 plus 100 passes the 800 edge, so the frame moves left to 700 and keeps its side.
    QTest::newRow("past the right edge") << QRectF(750, 0, 100, 100) << wide << QRectF(700, 0, 100, 100);
    QTest::newRow("above and left") << QRectF(-40, -5, 100, 100) << wide << QRectF(0, 0, 100, 100);
    QTest::newRow("larger than the picture") << QRectF(0, 0, 900, 900) << wide << QRectF(0, 0, 600, 600);
    // The minimum side is 64: a 10 wide wish grows to 64, but a 40 by 30 picture cannot hold 64,
    // so its shorter side, 30, wins over the minimum.
    QTest::newRow("smaller than the minimum") << QRectF(100, 100, 10, 10) << wide << QRectF(100, 100, 64, 64);
    QTest::newRow("a picture below the minimum")
        << QRectF(0, 0, 10, 10) << QSizeF(40, 30) << QRectF(0, 0, 30, 30);
    // An empty picture size gives an empty frame, not a 64 square.
    QTest::newRow("an empty picture") << QRectF(0, 0, 10, 10) << QSizeF() << QRectF();
}

void TestImageCropper::fitted()
{
    QFETCH(QRectF, wanted);
    QFETCH(QSizeF, picture);
    QFETCH(QRectF, frame);

    QCOMPARE(CropGeometry::fitted(wanted, picture), frame);
}

void TestImageCropper::zoomed_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRectF>("result");

    // Zoom keeps the centre: 100,100,200,200 has centre 200,200, and factor 0.5 gives side 100, so
    // the corner is 200 minus 50, which is 150.
    QTest::newRow("shrinks about the centre")
        << QRectF(100, 100, 200, 200) << 0.5 << QRectF(150, 150, 100, 100);
    QTest::newRow("grows about the centre") << QRectF(100, 100, 200, 200) << 1.5 << QRectF(50, 50, 300, 300);
    QTest::newRow("grows no larger than the picture")
        << QRectF(100, 100, 200, 200) << 10.0 << QRectF(0, 0, 600, 600);
    // 0.1 would give side 10, which is raised to 64 about centre 150, so the corner is 150 minus
    // 32, which is 118.
    QTest::newRow("shrinks no smaller than the minimum")
        << QRectF(100, 100, 100, 100) << 0.1 << QRectF(118, 118, 64, 64);
    // Side 280 about centre 700,500 gives 560,360, but its right and bottom edges, 840 and 640,
    // pass 800 and 600, so it shifts back to 520,320.
    QTest::newRow("against an edge stays inside")
        << QRectF(600, 400, 200, 200) << 1.4 << QRectF(520, 320, 280, 280);
    QTest::newRow("a factor of zero changes nothing")
        << QRectF(100, 100, 200, 200) << 0.0 << QRectF(100, 100, 200, 200);
}

void TestImageCropper::zoomed()
{
    QFETCH(QRectF, frame);
    QFETCH(double, factor);
    QFETCH(QRectF, result);

    // Every row zooms inside an 800 by 600 picture, which sets the 600 cap in the grow row.
    QCOMPARE(CropGeometry::zoomed(frame, factor, QSizeF(800, 600)), result);
}

void TestImageCropper::frameMoves()
{
    CropFrame frame(QSizeF(800, 600));
    QCOMPARE(frame.rect(), QRectF(100, 0, 600, 600));
    frame.zoom(0.5);
    QCOMPARE(frame.rect(), QRectF(250, 150, 300, 300));
    frame.moveBy(1000, -20);
    QCOMPARE(frame.rect(), QRectF(500, 130, 300, 300));
    frame.resizeBy(50);
    QCOMPARE(frame.rect(), QRectF(450, 130, 350, 350));
}

void TestImageCropper::writeCrop_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<int>("side");

    // A 300 square is written at its own size, not scaled up; a 2000 square is scaled down to 1024
    // on each side.
    QTest::newRow("small") << QSize(800, 600) << QRectF(10, 10, 300, 300) << 300;
    QTest::newRow("scaled down to the largest side") << QSize(3000, 2000) << QRectF(0, 0, 2000, 2000) << 1024;
}

void TestImageCropper::writeCrop()
{
    QFETCH(QSize, picture);
    QFETCH(QRectF, frame);
    QFETCH(int, side);

    QImage image(picture, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString target = m_folder.filePath(QStringLiteral("written.jpg"));
    QVERIFY(DialogImageCropper::writeCrop(image, frame, target));
    QImageReader reader(target);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(side, side));
}

// A file holding text instead of image data: crop answers false without opening a dialog, writes
// no target and logs exactly one line tagged [ImageCropper].
void TestImageCropper::unreadablePicture()
{
    const QString path = m_folder.filePath(QStringLiteral("broken.png"));
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();

    DialogImageCropper cropper(&m_window);
    LogCapture log;
    std::optional<bool> answer;
    // Not awaited: the coroutine runs until it first suspends, then QTRY_VERIFY turns the event
    // loop until answer is set. answer lives on this stack frame, so the wait has to end before
    // the test returns.
    cropInto(&cropper, path, m_folder.filePath(QStringLiteral("never.jpg")), &answer);
    QTRY_VERIFY(answer.has_value());
    QVERIFY(!*answer);
    QVERIFY(!cropper.openDialog());
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("never.jpg"))));
    QCOMPARE(log.linesWithTag(QStringLiteral("[ImageCropper]")).size(), 1);
}

void TestImageCropper::dialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("written");

    // Row names are the dialog's button texts. Each row clicks one button by objectName and says
    // whether a file must appear.
    QTest::newRow("Übernehmen") << QStringLiteral("cropApplyButton") << true;
    QTest::newRow("Abbrechen") << QStringLiteral("cropCancelButton") << false;
}

void TestImageCropper::dialog()
{
    QFETCH(QString, button);
    QFETCH(bool, written);

    const QString source = picture(1600, 1200, QStringLiteral("photo.png"));
    const QString target = m_folder.filePath(QStringLiteral("cropped-%1.jpg").arg(written));
    DialogImageCropper cropper(&m_window);
    std::optional<bool> answer;
    cropInto(&cropper, source, target, &answer);
    // Read right after the crop starts, so the dialog must already exist when the coroutine first
    // suspends.
    QObject *dialog = cropper.openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Bild zuschneiden"));
    QTRY_VERIFY(dialog->property("opened").toBool());

    QQuickItem *frameItem = findItem(dialog, QStringLiteral("cropFrame"));
    QVERIFY(frameItem);
    // The frame's width may still be 0 right after opening, so it is polled rather than read at
    // once.
    QTRY_VERIFY(frameItem->width() > 0);
    // The whole height of the picture, square.
    QCOMPARE(frameItem->width(), frameItem->height());

    QQuickItem *pressed = findItem(dialog, button);
    QVERIFY(pressed);
    // The click goes through the window at the button's centre in scene coordinates, so it takes
    // the same path as a real mouse press.
    const QPointF centre = pressed->mapToScene(QPointF(pressed->width() / 2, pressed->height() / 2));
    QTest::mouseClick(&m_window, Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, written);
    QCOMPARE(QFile::exists(target), written);
    if (written)
        QCOMPARE(QImageReader(target).size(), QSize(1024, 1024));
    // The dialog may close only after the answer, so its absence is polled.
    QTRY_VERIFY(!cropper.openDialog());
}

QTEST_MAIN(TestImageCropper)
#include "tst_image_cropper.moc"
