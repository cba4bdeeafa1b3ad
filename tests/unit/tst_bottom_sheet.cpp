/*
 * Drives a BottomSheet declared in QML text, with stops at 0.30, 0.45 and 0.85 in a 600-pixel-high
 * window, through real mouse and key events, and checks where it rests and how it closes. show()
 * loads the view with a SnackBarHost and waits for the window to be exposed. open() sets the
 * root's open property and waits for the sheet to settle at 0.45, and each test calls both before
 * it acts. Each test also collects QML warnings and fails if any appeared.
 */
#include "navigation/snack_bar_host.h"
#include "qml_test_setup.h"
#include "theme/app_theme.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// A member sheet (stops 0.30, 0.45 at the start, 0.85) over a page, with the snack bar host; its
// content is declared in the sheet, as every sheet of the program does.
const QByteArray sheetView = R"(
import QtQuick
import QtQuick.Controls
import Lumtra

Item {
    id: root

    required property SnackBarHost snackBars
    property bool open: false
    property int closes: 0

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    BottomSheet {
        objectName: "sheet"
        wanted: root.open
        stops: [0.30, 0.45, 0.85]
        startStop: 0.45
        sheetColor: AppTheme.field
        onClosed: {
            root.closes += 1;
            root.open = false;
        }

        Column {
            width: parent.width

            RadioDelegate {
                objectName: "choice"
                width: parent.width
                text: "Mit dem Zug"
                checked: true
            }

            TextField {
                objectName: "field"
                width: parent.width
                text: "Leipzig"
            }
        }
    }

    SnackBar {
        host: root.snackBars
    }
}
)";

// Sheet extents are fractions of this height, and the drag rows convert pixels to extents with it.
constexpr int windowHeight = 600;
// Animations advance with the frames drawn: a busy machine draws them slowly.
constexpr int animationTimeout = 20000;

} // namespace

// The bottom sheet: where it opens and rests, how it closes, and what stays above it.
class TestBottomSheet : public QObject
{
    Q_OBJECT

private slots:
    void dragSettlesOnTheNearestStop_data()
    {
        QTest::addColumn<int>("down");
        QTest::addColumn<qreal>("extent");
        QTest::addColumn<int>("closes");

        // From 0.45 of 600 pixels: 30 down is 0.40, nearer 0.45; 60 down is 0.35, nearer 0.30.
        QTest::newRow("a little down: back to the start") << 30 << 0.45 << 0;
        QTest::newRow("further down: the lower stop") << 60 << 0.30 << 0;
        // Up 150 pixels adds 0.25, reaching 0.70, which is 0.15 from 0.85 and 0.25 from 0.45, so
        // the sheet settles at the top.
        QTest::newRow("up past the middle: the top stop") << -150 << 0.85 << 0;
        // Down 120 pixels takes away 0.20, reaching 0.25, which is under the lowest stop of 0.30,
        // so the sheet closes and onClosed counts one close.
        QTest::newRow("below the lowest stop: closed") << 120 << 0.0 << 1;
    }

    void dragSettlesOnTheNearestStop()
    {
        QFETCH(int, down);
        QFETCH(qreal, extent);

        SnackBarHost snackBars;
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, snackBars));
        QObject *sheet = open(view);
        QVERIFY(sheet);

        QQuickItem *handle = findItem(view, QStringLiteral("sheetHandle"));
        // The drag starts at the centre of the handle, in window coordinates.
        const QPoint from = handle->mapToScene({handle->width() / 2, handle->height() / 2}).toPoint();
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        // Ten moves in even steps give the sheet a gradual drag rather than a jump from press to
        // release.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&view, from + QPoint(0, down * step / 10));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(0, down));

        QTRY_COMPARE_WITH_TIMEOUT(sheet->property("extent").toReal(), extent, animationTimeout);
        // QTEST reads the expected value from the row's closes column, so that column is never
        // fetched.
        QTEST(view.rootObject()->property("closes").toInt(), "closes");
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    void closesOnceBy_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("a click on the backdrop") << false;
    }

    void closesOnceBy()
    {
        QFETCH(bool, escape);

        SnackBarHost snackBars;
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, snackBars));
        QObject *sheet = open(view);
        QVERIFY(sheet);

        // The point (400, 50) lies near the top of the 800 by 600 window, away from the sheet
        // resting at 0.45, so the click lands on the backdrop.
        if (escape)
            QTest::keyClick(&view, Qt::Key_Escape);
        else
            QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(400, 50));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->property("visible").toBool(), animationTimeout);
        // Exactly one close shows that the sheet reports closing once, and onClosed has set open
        // back to false.
        QCOMPARE(view.rootObject()->property("closes").toInt(), 1);
        QCOMPARE(view.rootObject()->property("open").toBool(), false);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    // The sheet's controls are dark whatever style the window has; the page behind stays dimmed.
    void controlsInTheSheetAreDark()
    {
        SnackBarHost snackBars;
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, snackBars));
        QVERIFY(open(view));

        QQuickItem *choice = findItem(view, QStringLiteral("choice"));
        QQuickItem *field = findItem(view, QStringLiteral("field"));
        QVERIFY(choice && field);
        const auto *label = choice->property("contentItem").value<QQuickItem *>();
        QCOMPARE(label->property("color").value<QColor>(), AppTheme::onSurface());
        QCOMPARE(field->property("color").value<QColor>(), AppTheme::onSurface());
        // The checked radio's ring is drawn in the accent colour.
        const auto *indicator = choice->property("indicator").value<QQuickItem *>();
        // The ring colour is read through the indicator's border group object.
        QCOMPARE(indicator->property("border").value<QObject *>()->property("color").value<QColor>(),
                 AppTheme::primary());
        // The page behind is dimmed, not veiled in white.
        QVERIFY(QColor(view.grabWindow().pixel(400, 50)).lightness() < 64);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

    void snackBarsDrawAboveTheSheet_data()
    {
        QTest::addColumn<SnackBarHost::Kind>("kind");
        QTest::addColumn<QColor>("color");
        QTest::newRow("normal") << SnackBarHost::Kind::Normal << AppTheme::snackBackground();
        QTest::newRow("error: red") << SnackBarHost::Kind::Error << AppTheme::error();
        QTest::newRow("success: green") << SnackBarHost::Kind::Success << AppTheme::success();
        QTest::newRow("warning: orange") << SnackBarHost::Kind::Warning << AppTheme::warning();
    }

    void snackBarsDrawAboveTheSheet()
    {
        QFETCH(SnackBarHost::Kind, kind);
        QFETCH(QColor, color);

        SnackBarHost snackBars;
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view, snackBars));
        QVERIFY(open(view));

        // Long enough to outlast a slow machine's checks.
        snackBars.show(QStringLiteral("Gespeichert"), kind, std::chrono::minutes(1));
        QQuickItem *bar = nullptr;
        // bar is assigned inside the condition, so the lookup repeats until the snack bar exists
        // and is visible.
        QTRY_VERIFY((bar = findItem(view, QStringLiteral("snackBar"))) && bar->isVisible());
        // Beside the text, inside the bar, with the sheet below.
        QQuickItem *popup = bar->parentItem();
        const QPoint inside(int(popup->x()) + 4, int(popup->y() + popup->height() / 2));
        // The sampled pixel must be exactly the colour of the kind, which holds only if the bar is
        // drawn over the sheet.
        QCOMPARE(QColor(view.grabWindow().pixel(inside)), color);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

private:
    // The window must be exposed before the tests send input to it or grab its pixels.
    static bool show(QQuickView &view, SnackBarHost &snackBars)
    {
        return showQml(view, sheetView, {{QStringLiteral("snackBars"), QVariant::fromValue(&snackBars)}},
                       {800, windowHeight}) &&
               QTest::qWaitForWindowExposed(&view);
    }

    // Opens the sheet and waits until it rests at its start stop.
    static QObject *open(QQuickView &view)
    {
        QObject *sheet = view.rootObject()->findChild<QObject *>(QStringLiteral("sheet"));
        if (!sheet)
            return nullptr;
        view.rootObject()->setProperty("open", true);
        // If the sheet is not resting at 0.45 within qWaitFor's default time, nullptr is returned,
        // and callers turn that into a failed QVERIFY.
        const bool resting =
            QTest::qWaitFor([sheet] { return qFuzzyCompare(sheet->property("extent").toReal(), 0.45); });
        return resting ? sheet : nullptr;
    }
};

QTEST_MAIN(TestBottomSheet)
#include "tst_bottom_sheet.moc"
