/*
 * Tests the QR scanner page's state object against a fake camera. Each case builds a ScannerPage,
 * which wires the fake into a QrScannerState and records the error texts it shows and the
 * closeRequested signals it emits. Codes arrive through the fake's see() or through onDetect
 * directly. Each case then checks whether the page closed with a result, refused the code with an
 * error while scanning went on, or held back the camera. Further cases paint the overlay item into
 * an image and sample its pixels, and load the QML page in a view to check its layout, torch and
 * back arrow.
 */
#include "fake_qr_code_scanner.h"
#include "qml_test_setup.h"
#include "widgets/qr_overlay_item.h"
#include "widgets/qr_scanner.h"

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QVideoSink>

#include <memory>

namespace {

// A valid code in both purposes. Lower-casing it or appending a character builds the other rows,
// and it rides as a second code in reports to show that only the first code is judged.
const QString upperUuid = QStringLiteral("3F2B8C1E-9A7D-4E21-B5C3-0D9E8F7A6B54");

// A scanner page and what it showed.
struct ScannerPage
{
    // The field order matters here: camera and errors are declared before state, so they exist
    // when the state takes &camera and the error callback. closed is declared after state, so the
    // spy attaches to the already built object.
    explicit ScannerPage(QrScannerPurpose purpose)
        : state(std::make_unique<QrScannerState>(
              std::move(purpose),
              QrScannerState::Dependencies{
                  .scanner = &camera, .showError = [this](const QString &text) { errors.append(text); }})),
          closed(state.get(), &QrScannerState::closeRequested)
    {}

    FakeQrCodeScanner camera;
    QStringList errors;
    // Kept behind a pointer so that a case can destroy the state early and see what that does to
    // the camera.
    std::unique_ptr<QrScannerState> state;
    // Each recorded emission's first argument is the result: the accepted text, or a null variant
    // when the page closed without one.
    QSignalSpy closed;
};

QrScannerPurpose purposeNamed(const QString &name)
{
    // Any name other than "home", including an unknown one, yields the friends purpose.
    return name == QLatin1StringView("home") ? QrScannerPurpose::home() : QrScannerPurpose::friends();
}

} // namespace

class TestQrScanner : public QObject
{
    Q_OBJECT
private slots:
    void titlesAndHints_data()
    {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::newRow("home") << "home"
                              << "QR scannen"
                              << "Richte die Kamera auf einen Freundes-, Gathering- oder Desktop-QR-Code";
        QTest::newRow("friends") << "friends"
                                 << "Freund scannen"
                                 << "Richte die Kamera auf den QR-Code deines Freundes";
    }

    void titlesAndHints()
    {
        QFETCH(QString, purpose);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        ScannerPage page(purposeNamed(purpose));
        QCOMPARE(page.state->title(), title);
        QCOMPARE(page.state->hint(), hint);
        // Building the state alone starts the camera; no separate start call is needed.
        QVERIFY(page.camera.running);
    }

    // An accepted code closes the page with it; any other is refused and scanning goes on.
    void takesOnlyItsCodes_data()
    {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("text");
        // Null: refused.
        QTest::addColumn<QString>("result");
        const QString sign = QStringLiteral("lumtra-login:x");
        const QString join = QStringLiteral("lumtra-gathering:ab/c");
        const QString web = QStringLiteral("https://example.org/");
        QTest::newRow("home: web address") << "home" << web << QString();
        QTest::newRow("home: sign-in") << "home" << sign << sign;
        // The prefix is matched case-sensitively, so the same sign-in code in capitals is refused.
        QTest::newRow("home: sign-in in capitals") << "home" << QStringLiteral("LUMTRA-LOGIN:x") << QString();
        QTest::newRow("home: gathering") << "home" << join << join;
        QTest::newRow("home: upper-case UUID") << "home" << upperUuid << upperUuid;
        // Surrounding blanks, tabs and newlines are stripped before matching, and the stripped
        // text is what the page closes with.
        QTest::newRow("home: trimmed")
            << "home" << QStringLiteral(" \t") + join + QStringLiteral("\n") << join;
        // The whole text must be a UUID; one extra digit after a valid UUID makes it invalid.
        QTest::newRow("home: UUID and more") << "home" << upperUuid + QStringLiteral("0") << QString();
        QTest::newRow("friends: upper-case UUID") << "friends" << upperUuid << upperUuid;
        // Either case is accepted, and the result keeps the case as scanned rather than being
        // normalised.
        QTest::newRow("friends: lower-case UUID") << "friends" << upperUuid.toLower() << upperUuid.toLower();
        QTest::newRow("friends: sign-in") << "friends" << sign << QString();
        QTest::newRow("friends: gathering") << "friends" << join << QString();
        // Blanks only trim to an empty text, which counts as a refused code with an error. This
        // differs from a null first text, which is passed over silently.
        QTest::newRow("friends: blanks only") << "friends" << QStringLiteral("  ") << QString();
    }

    void takesOnlyItsCodes()
    {
        QFETCH(QString, purpose);
        QFETCH(QString, text);
        QFETCH(QString, result);
        ScannerPage page(purposeNamed(purpose));
        // The row's text comes first and a valid UUID second. In the refused rows the valid second
        // code never rescues the report.
        page.camera.see({text, upperUuid});
        if (result.isNull()) {
            // A refusal produces exactly one error message, and it is the same fixed text whatever
            // was scanned.
            QCOMPARE(page.errors, QStringList{QStringLiteral("Ungültiger QR-Code")});
            QCOMPARE(page.closed.count(), 0);
            QVERIFY(page.camera.running);
        } else {
            QVERIFY(page.errors.isEmpty());
            QCOMPARE(page.closed.count(), 1);
            QCOMPARE(page.closed.first().first().toString(), result);
            // Accepting a code stops the camera as well as closing the page.
            QVERIFY(!page.camera.running);
        }
    }

    void closesOnce()
    {
        ScannerPage page(QrScannerPurpose::friends());
        page.camera.see({upperUuid});
        // After the first accepted code, any later detection is ignored. An invalid code shows no
        // error, and a valid one neither closes again nor replaces the result.
        page.state->onDetect({QStringLiteral("lumtra-login:x")});
        page.state->onDetect({upperUuid.toLower()});
        QCOMPARE(page.closed.count(), 1);
        QCOMPARE(page.closed.first().first().toString(), upperUuid);
        QVERIFY(page.errors.isEmpty());
    }

    // A report whose first code has no text is passed over, even when a later code would do.
    void passesOverEmptyReports_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("no codes") << QStringList();
        // A null QString, not an empty one, heads this report; the valid UUID behind it is still
        // ignored.
        QTest::newRow("first without text") << QStringList{QString(), upperUuid};
    }

    void passesOverEmptyReports()
    {
        QFETCH(QStringList, texts);
        ScannerPage page(QrScannerPurpose::home());
        page.camera.see(texts);
        QCOMPARE(page.closed.count(), 0);
        QVERIFY(page.errors.isEmpty());
        // Passing over a report leaves scanning running, so the next valid report still closes the
        // page.
        page.camera.see({upperUuid});
        QCOMPARE(page.closed.count(), 1);
    }

    void backClosesWithoutResult()
    {
        ScannerPage page(QrScannerPurpose::home());
        // Closing by hand emits closeRequested once, with a null argument.
        page.state->close();
        QCOMPARE(page.closed.count(), 1);
        QVERIFY(page.closed.first().first().isNull());
    }

    void closingReleasesTheCamera()
    {
        ScannerPage page(QrScannerPurpose::home());
        QObject sink;
        // The state passes the preview object straight through to the camera.
        page.state->setPreviewSink(&sink);
        QCOMPARE(page.camera.previewSink.data(), &sink);
        // Destroying the state stops the camera and clears its preview sink, while the camera
        // itself lives on in the page.
        page.state.reset();
        QVERIFY(!page.camera.running);
        QVERIFY(!page.camera.previewSink);
    }

    void cameraProblems()
    {
        FakeQrCodeScanner none;
        // A scanner that reports no device is never started, and it offers no torch.
        none.camera = false;
        QrScannerState withoutDevice(QrScannerPurpose::home(), {.scanner = &none, .showError = {}});
        QCOMPARE(withoutDevice.cameraProblem(), QStringLiteral("Keine Kamera gefunden"));
        QVERIFY(!none.running);
        QVERIFY(!withoutDevice.torchAvailable());

        // A missing scanner service gives the same text as a missing device.
        QrScannerState withoutService(QrScannerPurpose::home(), {.scanner = nullptr, .showError = {}});
        QCOMPARE(withoutService.cameraProblem(), QStringLiteral("Keine Kamera gefunden"));

        ScannerPage page(QrScannerPurpose::home());
        QVERIFY(page.state->cameraProblem().isEmpty());
        // A failure after the start replaces the problem text with a fixed message; the device's
        // own reason is not shown.
        emit page.camera.failed(QStringLiteral("device busy"));
        QCOMPARE(page.state->cameraProblem(), QStringLiteral("Kamera konnte nicht gestartet werden"));
    }

    // Black at 60 % around a 240-pixel window, and the accent strokes 12 to 24 pixels from each
    // corner along both edges.
    void overlayPixels_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QColor>("colour");
        const QColor dim = QColor::fromRgbF(0, 0, 0, 0.6f);
        const QColor clear = Qt::transparent;
        const QColor accent(0xDC, 0x00, 0x00);
        // The page is 500 × 400: the window spans 130..370 across and 80..320 down.
        QTest::newRow("outside") << QPoint(5, 5) << dim;
        QTest::newRow("centre") << QPoint(250, 200) << clear;
        QTest::newRow("rounded corner") << QPoint(131, 81) << dim;
        // The point is 18 pixels right of the left corner at x 130, which lies inside the 12-to-24
        // stroke.
        QTest::newRow("top left, along the top") << QPoint(148, 80) << accent;
        QTest::newRow("top left, along the side") << QPoint(130, 98) << accent;
        // The point is 8 pixels in from the corner, before the stroke starts at 12.
        QTest::newRow("top left, before the stroke") << QPoint(138, 79) << dim;
        // The point is 30 pixels in, past the stroke's end at 24.
        QTest::newRow("top left, after the stroke") << QPoint(160, 79) << dim;
        // The point is 370 − 351 = 19 pixels from the right corner, so it lies on the stroke.
        QTest::newRow("top right, along the top") << QPoint(351, 80) << accent;
        // x 129 lies one pixel outside the window edge yet is still accent, so the stroke
        // straddles the edge. y 301 is 19 pixels above the bottom at 320.
        QTest::newRow("bottom left, along the side") << QPoint(129, 301) << accent;
        QTest::newRow("bottom right, along the bottom") << QPoint(351, 319) << accent;
        QTest::newRow("bottom right, along the side") << QPoint(369, 301) << accent;
        // No stroke runs along the middle of an edge; the dim fill reaches the window there.
        QTest::newRow("middle of the top edge") << QPoint(250, 79) << dim;
    }

    void overlayPixels()
    {
        QFETCH(QPoint, pixel);
        QFETCH(QColor, colour);
        QrOverlayItem overlay;
        overlay.setSize(QSizeF(500, 400));
        QImage image(500, 400, QImage::Format_ARGB32);
        // A QImage starts with undefined pixel data, so it is cleared before painting.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        overlay.paint(&painter);
        // The painter is ended so that all drawing is finished before pixels are read.
        painter.end();
        const QColor seen = image.pixelColor(pixel);
        // A tolerance of 2 per channel absorbs rounding of the 60 % alpha and antialiasing.
        const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
        // The colour channels are compared only when the expected pixel is visible, because a
        // fully transparent pixel's RGB carries no meaning. The message shows the colour actually
        // seen.
        QVERIFY2(near(seen.alpha(), colour.alpha()) &&
                     (colour.alpha() == 0 ||
                      (near(seen.red(), colour.red()) && near(seen.green(), colour.green()) &&
                       near(seen.blue(), colour.blue()))),
                 qPrintable(seen.name(QColor::HexArgb)));
    }

    // The page hands its video output to the camera, puts the hint 60 pixels above the bottom,
    // offers no torch where there is none, and its back arrow closes it without a result.
    void viewShowsThePage()
    {
        ScannerPage page(QrScannerPurpose::friends());
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(showView(view, QStringLiteral("widgets/QrScannerPage.qml"),
                         {{QStringLiteral("state"), QVariant::fromValue(page.state.get())}}, {480, 640}));
        // The QML page hands a QVideoSink to the camera as soon as it is shown.
        QVERIFY(qobject_cast<QVideoSink *>(page.camera.previewSink.data()));
        QQuickItem *hint = findItem(view, QStringLiteral("scannerHint"));
        QVERIFY(hint);
        QCOMPARE(hint->property("text").toString(),
                 QStringLiteral("Richte die Kamera auf den QR-Code deines Freundes"));
        // The view is 640 pixels high, so a bottom 60 pixels above the edge sits at scene y 580.
        QCOMPARE(hint->mapToScene(QPointF(0, hint->height())).y(), 580.0);
        // The default fake offers no torch, so the button is still there but disabled.
        QVERIFY(!findItem(view, QStringLiteral("scannerTorch"))->isEnabled());
        QVERIFY(!findItem(view, QStringLiteral("scannerCameraProblem"))->isVisible());
        clickItem(view, findItem(view, QStringLiteral("scannerBack")));
        QCOMPARE(page.closed.count(), 1);
        QVERIFY(page.closed.first().first().isNull());
        // Any QML warning from the engine during the case fails it and prints the collected text.
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }
};

// A full application object is needed because the last case creates a QQuickView.
QTEST_MAIN(TestQrScanner)
#include "tst_qr_scanner.moc"
