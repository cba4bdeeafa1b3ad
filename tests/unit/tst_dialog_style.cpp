/*
 * Qt Quick tests that open three dialogs over a window and check that each looks right, shows its
 * button labels as written and causes no QML warnings. The confirm dialog is raised through a
 * RootViewFixture's dialog host and found among the root object's children by its title. The
 * departure and update dialogs are created straight from their QML files by openDialog, with a
 * state object passed in as the `state` property. Every test waits for the popup's `opened`
 * property before checking, because the checks read the overlay as it is shown.
 */
#include "api/app_server.h"
#include "navigation/dialog_host.h"
#include "platform/app_folders.h"
#include "platform/url_opener.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "services/events/event_travel_service.h"
#include "widgets/departure_dialog.h"
#include "widgets/update_dialog.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// Dialogs open over the window's overlay, outside the views that declare them: each must still
// be dark, its title readable, and its buttons labelled as written.
class TestDialogStyle : public QObject
{
    Q_OBJECT

private slots:
    void confirmDialog();
    void departureDialog();
    void updateDialog();

private:
    // Opens the dialog of `file` with `state` over an empty window.
    std::unique_ptr<QObject> openDialog(QQuickView &view, const QString &file, QObject *state)
    {
        // The engine is set up before any component is created on it. The window is shown and
        // exposed first, so the popup has a live content item to open over.
        setUpQml(*view.engine());
        view.resize(900, 600);
        view.show();
        // An empty pointer here makes the caller's QVERIFY(dialog) fail instead of testing a
        // window that never appeared.
        if (!QTest::qWaitForWindowExposed(&view))
            return {};
        // The file is relative to the resource root, so "widgets/UpdateDialog.qml" loads from
        // "qrc:/Lumtra/widgets/UpdateDialog.qml".
        QQmlComponent component(view.engine(), QUrl(QStringLiteral("qrc:/Lumtra/") + file));
        // Initial properties are set before the component completes, so the dialog's bindings
        // never see a null state. The parent is the view's content item, which ties the popup to
        // this window.
        std::unique_ptr<QObject> popup(component.createWithInitialProperties(
            {{QStringLiteral("state"), QVariant::fromValue(state)},
             {QStringLiteral("parent"), QVariant::fromValue(view.contentItem())}}));
        if (!popup) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        // The popup is held only as a QObject, so `open` is called by name. Opening may take time,
        // which is why callers poll `opened` with QTRY_VERIFY.
        QMetaObject::invokeMethod(popup.get(), "open");
        return popup;
    }
};

void TestDialogStyle::confirmDialog()
{
    // Without the splash, which lies over dialogs and takes their clicks while it is shown.
    RootViewFixture fixture(QStringLiteral("http://127.0.0.1:9"),
                            RootViewState::Timing{.splash = 0ms, .splashFade = 0ms});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The confirm dialog is requested only once the splash is gone, so the later click reaches the
    // dialog's button.
    QTRY_VERIFY(!fixture.root->splashShown());
    // The task becomes ready once the dialog is answered. Keeping it lets the end of the test
    // check that cancelling resolves it.
    QCoro::Task<bool> answer =
        fixture.dialogs.confirm({.title = QStringLiteral("Abmelden?"),
                                 .text = QStringLiteral("Von diesem Computer ausloggen?"),
                                 .cancelLabel = QStringLiteral("Abbrechen"),
                                 .confirmLabel = QStringLiteral("Abmelden")});
    QQuickItem *confirm = nullptr;
    // The assignment sits inside QTRY_VERIFY so the item is searched for again on every retry
    // until it exists and is visible.
    QTRY_VERIFY((confirm = findItem(view, QStringLiteral("confirmButton"))) && confirm->isVisible());
    QObject *dialog = nullptr;
    // Of the root's children, the last QQuickDialog whose title matches is the one checked.
    for (QObject *child : view.rootObject()->children()) {
        if (child->inherits("QQuickDialog") && child->property("title") == QStringLiteral("Abmelden?"))
            dialog = child;
    }
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    const QString problem = popupLookProblem(view, dialog, QStringLiteral("Abmelden?"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(buttonLabelsNotAsWritten(view.contentItem()), QStringList());
    QCOMPARE(findItem(view, QStringLiteral("cancelButton"))->property("text").toString(),
             QStringLiteral("Abbrechen"));
    keepShot(view, QStringLiteral("confirm-dialog"));
    // Cancelling must finish the pending confirm task, which the next line waits for.
    clickItem(view, findItem(view, QStringLiteral("cancelButton")));
    QTRY_VERIFY(answer.isReady());
    // Warnings are checked last so that any raised while the dialog closes also count.
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestDialogStyle::departureDialog()
{
    QNetworkAccessManager network;
    AppServer server(network, nullptr, QStringLiteral("http://127.0.0.1:9"));
    EventTravelService travel(server);
    // The status is built from JSON with only an event id and a travel mode, which is enough state
    // for the dialog to open.
    DepartureDialogState state(EventTravelStatus::fromJson(QJsonObject{{"eventId", "101"}, {"mode", "car"}}),
                               travel);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    // `dialog` is declared after `view`, so it is destroyed first and never outlives the engine
    // that made it.
    std::unique_ptr<QObject> dialog = openDialog(view, QStringLiteral("widgets/DepartureDialog.qml"), &state);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    const QString problem = popupLookProblem(view, dialog.get(), QStringLiteral("Abfahrt bestätigen"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(buttonLabelsNotAsWritten(view.contentItem()), QStringList());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestDialogStyle::updateDialog()
{
    QNetworkAccessManager network;
    // Folders and opener are null. The test only opens the dialog and never starts the download at
    // the given address.
    UpdateDialogState state(
        {.version = QStringLiteral("2.0.1"), .url = QStringLiteral("http://127.0.0.1:9/a.apk")},
        {.network = network, .folders = nullptr, .opener = nullptr});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    std::unique_ptr<QObject> dialog = openDialog(view, QStringLiteral("widgets/UpdateDialog.qml"), &state);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    const QString problem = popupLookProblem(view, dialog.get(), QStringLiteral("Update erforderlich"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(buttonLabelsNotAsWritten(view.contentItem()), QStringList());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

QTEST_MAIN(TestDialogStyle)
#include "tst_dialog_style.moc"
