/*
 * Drives the forced-update dialog state and its QML view against a local test server that serves
 * packages on demand. Each test registers a package with offer, which can hold it after some bytes
 * until release. It then builds an UpdateDialogState whose URL points at that package and watches
 * the progress text, the error text, the file on disk and the recording URL opener. The server
 * starts once and is reset before each test, but m_folders and m_opener are members shared by all
 * tests in declaration order, so tests that leave state in them clean it up. The last two tests go
 * through UpdateChecker::showForced and DialogHost, which queue forced dialogs and destroy a state
 * once its dialog closes.
 */
#include "app/app_context.h"
#include "app/update_checker.h"
#include "platform/app_folders.h"
#include "qml_test_setup.h"
#include "recording_url_opener.h"
#include "root_view_fixture.h"
#include "test_server.h"
#include "widgets/update_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Points every folder the dialog asks for into one QTemporaryDir. The data folder is the directory
// itself, which is why the tests find the downloaded package at the updates path directly beneath
// dir.
class TemporaryFolders : public AppFolders
{
public:
    QString documentsFolder() const override { return dir.filePath(QStringLiteral("documents")); }
    QString temporaryFolder() const override { return dir.filePath(QStringLiteral("tmp")); }
    QString dataFolder() const override { return dir.path(); }

    QTemporaryDir dir;
};

// Verifier that lets every package through: it ignores the path and finishes at once with an empty
// string. Tests that pass it reach the opener, unlike the tests that use refuseUnverified or give
// no verifier.
QCoro::Task<QString> acceptAny(QString)
{
    co_return QString();
}

} // namespace

// The forced-update dialog against installer downloads of the double.
class TestUpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    // The server starts once for the whole class, and a start failure stops every test with the
    // server's own error text.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    // Only the server is reset before each test; m_folders and m_opener carry over from one test
    // to the next.
    void init() { m_server.reset(); }

    void unknownSizeShowsConnecting();
    void knownSizeShowsPercent();
    void refusedPackageIsDeleted();
    void openedOrNot();
    void downloadFailures_data();
    void downloadFailures();
    void fullDiskFailsTheDownload();
    void viewEscapeOnlyWithoutDownload();
    void viewRefusedPackageOffersClose();
    void showForcedOpensAndCloses();
    void showForcedTwiceShowsOneAfterTheOther();

private:
    // Registers a package on the test server under name. When announceSize is false the client
    // gets no size, so progress stays at the connecting text. A set holdAfter makes the server
    // stop after that many bytes until release is called with the same name.
    void offer(const QString &name, const QString &content, bool announceSize, std::optional<int> holdAfter)
    {
        QJsonObject body{{QStringLiteral("name"), name},
                         {QStringLiteral("content"), content},
                         {QStringLiteral("announceSize"), announceSize}};
        if (holdAfter)
            body.insert(QStringLiteral("holdAfter"), *holdAfter);
        m_server.control("POST", QStringLiteral("/__test/downloads"), body);
    }
    // Lets a held package send its remaining bytes.
    void release(const QString &name)
    {
        m_server.control("POST", QStringLiteral("/__test/downloads/release"),
                         QJsonObject{{QStringLiteral("name"), name}});
    }
    // Builds a dialog for version 2.0.1 that downloads name from the test server; that version is
    // what text() shows.
    std::unique_ptr<UpdateDialogState> dialog(const QString &name,
                                              UpdateDialogState::Dependencies dependencies)
    {
        return std::make_unique<UpdateDialogState>(
            UpdateInfo{.version = QStringLiteral("2.0.1"),
                       .url = m_server.baseUrl() + QStringLiteral("/downloads/") + name},
            std::move(dependencies));
    }

    TestServer m_server;
    TemporaryFolders m_folders;
    RecordingUrlOpener m_opener;
};

void TestUpdateDialog::unknownSizeShowsConnecting()
{
    // Three bytes without a size, held after the first, so the download is under way with one byte
    // written and no way to compute a percentage.
    offer(QStringLiteral("lumtra-2.0.1.apk"), QStringLiteral("abc"), false, 1);
    auto state = dialog(QStringLiteral("lumtra-2.0.1.apk"),
                        {.network = AppContext::network(), .folders = &m_folders, .opener = &m_opener});
    QCOMPARE(state->text(),
             QStringLiteral("Version 2.0.1 ist verfügbar.\nDu musst aktualisieren um fortzufahren."));
    QCOMPARE(state->buttonText(), QStringLiteral("Jetzt installieren"));
    QStringList seen;
    // Records the progress text on every change while downloading. Together with removeDuplicates
    // below, this proves no percentage was ever shown.
    connect(state.get(), &UpdateDialogState::changed, this, [&] {
        if (state->downloading())
            seen.append(state->progressText());
    });
    state->downloadAndInstall();
    QVERIFY(state->downloading());
    QCOMPARE(state->buttonText(), QStringLiteral("Lädt..."));
    QTRY_COMPARE(m_server.requests(QStringLiteral("/downloads/lumtra-2.0.1.apk")).size(), 1);
    // The first byte has arrived and is on disk: the size is still unknown.
    QTRY_COMPARE(QFileInfo(m_folders.dir.filePath(QStringLiteral("updates/lumtra-update.apk"))).size(), 1);
    release(QStringLiteral("lumtra-2.0.1.apk"));
    QTRY_VERIFY(!state->downloading());
    QVERIFY(!seen.isEmpty());
    seen.removeDuplicates();
    QCOMPARE(seen, QStringList{QStringLiteral("Verbinde...")});
}

void TestUpdateDialog::knownSizeShowsPercent()
{
    // A known size of 3 bytes, held after 2: progress is 2 / 3 = 0.667, shown rounded as "67 %",
    // while progressValue keeps the exact fraction.
    offer(QStringLiteral("p.apk"), QStringLiteral("abc"), true, 2);
    auto state = dialog(QStringLiteral("p.apk"),
                        {.network = AppContext::network(), .folders = &m_folders, .opener = &m_opener});
    state->downloadAndInstall();
    // Right after the start, before any byte arrives, a known-size download also shows the
    // connecting text.
    QCOMPARE(state->progressText(), QStringLiteral("Verbinde..."));
    QTRY_COMPARE(state->progressText(), QStringLiteral("67 %"));
    QCOMPARE(state->progressValue(), 2.0 / 3.0);
    release(QStringLiteral("p.apk"));
    QTRY_VERIFY(!state->downloading());
}

void TestUpdateDialog::refusedPackageIsDeleted()
{
    // No hold: the whole package arrives and goes straight to the verifier.
    offer(QStringLiteral("lumtra-2.0.1.apk"), QStringLiteral("abc"), true, std::nullopt);
    QString checked;
    QByteArray content;
    // The verifier records which file it was handed and reads it, proving the complete package was
    // on disk at that point. It then hands over to refuseUnverified, whose refusal the dialog
    // turns into the error text checked below.
    auto state =
        dialog(QStringLiteral("lumtra-2.0.1.apk"), {.network = AppContext::network(),
                                                    .folders = &m_folders,
                                                    .opener = &m_opener,
                                                    .verify = [&](QString path) {
                                                        checked = path;
                                                        QFile file(path);
                                                        if (file.open(QIODevice::ReadOnly))
                                                            content = file.readAll();
                                                        return UpdateDialogState::refuseUnverified(path);
                                                    }});
    state->downloadAndInstall();
    QTRY_VERIFY(!state->downloading());
    QCOMPARE(checked, m_folders.dir.filePath(QStringLiteral("updates/lumtra-update.apk")));
    QCOMPARE(content, QByteArray("abc"));
    // The refused file is removed from disk after verification.
    QVERIFY(!QFile::exists(checked));
    QCOMPARE(state->errorText(), QStringLiteral("Installation konnte nicht gestartet werden.\n"
                                                "Für Installationspakete gibt es auf diesem System keine "
                                                "Signaturprüfung."));
    // A refused package never reaches the opener, and the dialog returns to its idle button and
    // may be closed.
    QVERIFY(m_opener.opened.isEmpty());
    QCOMPARE(state->buttonText(), QStringLiteral("Jetzt installieren"));
    QVERIFY(state->canClose());
}

void TestUpdateDialog::openedOrNot()
{
    offer(QStringLiteral("a.apk"), QStringLiteral("first"), true, std::nullopt);
    // The opener reports failure, so the first try ends with the could-not-open error, although
    // the opener was still called with the local file URL.
    m_opener.opens = false;
    auto state = dialog(
        QStringLiteral("a.apk"),
        {.network = AppContext::network(), .folders = &m_folders, .opener = &m_opener, .verify = &acceptAny});
    state->downloadAndInstall();
    QTRY_VERIFY(!state->downloading());
    QCOMPARE(state->errorText(),
             QStringLiteral(
                 "Installation konnte nicht gestartet werden.\nDie Datei konnte nicht geöffnet werden."));
    const QString path = m_folders.dir.filePath(QStringLiteral("updates/lumtra-update.apk"));
    QCOMPARE(m_opener.opened, QList<QUrl>{QUrl::fromLocalFile(path)});

    // The next try overwrites the same file; once the system took it the dialog stays as it is.
    offer(QStringLiteral("a.apk"), QStringLiteral("2nd"), true, std::nullopt);
    m_opener.opens = true;
    state->downloadAndInstall();
    // The error from the previous try is cleared as soon as the new download starts, before any
    // byte arrives.
    QVERIFY(state->errorText().isEmpty());
    QTRY_COMPARE(m_opener.opened.size(), 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("2nd"));
    // Once the opener accepted the package, the dialog stays in its downloading look at 100 % with
    // the busy button and cannot be closed.
    QVERIFY(state->downloading());
    QCOMPARE(state->progressText(), QStringLiteral("100 %"));
    QCOMPARE(state->buttonText(), QStringLiteral("Lädt..."));
    QVERIFY(!state->canClose());
    // m_opener is shared with later tests, which expect opened to be empty.
    m_opener.opened.clear();
}

void TestUpdateDialog::downloadFailures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("text");

    QTest::newRow("missing on the server") << "/downloads/none.apk"
                                           << "Download fehlgeschlagen:\nServer: 404";
    // Served from slow.apk, which downloadFailures offers held after one byte; with its 300 ms
    // stall limit the dialog gives up.
    QTest::newRow("no answer for too long")
        << "/downloads/slow.apk"
        << "Download fehlgeschlagen:\nZeitüberschreitung: keine Daten mehr erhalten";
    // Nothing answers at this address. The detail text varies, so the row fixes only the prefix,
    // and downloadFailures separately demands that some detail follows.
    QTest::newRow("no server") << "http://127.0.0.1:9/x.apk"
                               << "Download fehlgeschlagen:\n";
}

void TestUpdateDialog::downloadFailures()
{
    QFETCH(QString, url);
    QFETCH(QString, text);

    // Offered in every row, although only the slow row fetches it; it is held after one byte so
    // that row stalls.
    offer(QStringLiteral("slow.apk"), QStringLiteral("abc"), true, 1);
    // Relative row URLs are resolved against the test server, and absolute ones are used as given.
    UpdateDialogState state({.version = QStringLiteral("2"),
                             .url = url.startsWith(QLatin1Char('/')) ? m_server.baseUrl() + url : url},
                            {.network = AppContext::network(),
                             .folders = &m_folders,
                             .opener = &m_opener,
                             .verify = &acceptAny,
                             .stallLimit = 300ms});
    state.downloadAndInstall();
    QTRY_VERIFY(!state.downloading());
    QVERIFY2(state.errorText().startsWith(text), qPrintable(state.errorText()));
    // A reason must follow the prefix; for the no-server row this is the only check on the text.
    QVERIFY(state.errorText().size() > QStringLiteral("Download fehlgeschlagen:\n").size());
    // openedOrNot, which runs earlier, leaves a complete package at this shared path, so this also
    // expects a failed download to leave no file there.
    QVERIFY(!QFile::exists(m_folders.dir.filePath(QStringLiteral("updates/lumtra-update.apk"))));
    QVERIFY(m_opener.opened.isEmpty());
    // Frees the held slow.apk transfer before the next row.
    release(QStringLiteral("slow.apk"));
}

void TestUpdateDialog::fullDiskFailsTheDownload()
{
    // A file that takes no bytes: every write fails as on a full disk.
    const QString path = m_folders.dir.filePath(QStringLiteral("updates/lumtra-update.apk"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // Writes through this symbolic link go to /dev/full, where opening succeeds but every write
    // fails with no space left.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    offer(QStringLiteral("full.apk"), QString(64 * 1024, QLatin1Char('x')), true, std::nullopt);
    bool checked = false;
    auto state = dialog(QStringLiteral("full.apk"), {.network = AppContext::network(),
                                                     .folders = &m_folders,
                                                     .opener = &m_opener,
                                                     .verify = [&](QString checkedPath) {
                                                         checked = true;
                                                         return acceptAny(checkedPath);
                                                     }});
    state->downloadAndInstall();
    QTRY_VERIFY(!state->downloading());
    QVERIFY2(state->errorText().startsWith(QStringLiteral("Download fehlgeschlagen:\n")),
             qPrintable(state->errorText()));
    QVERIFY(state->errorText().size() > QStringLiteral("Download fehlgeschlagen:\n").size());
    QVERIFY(!checked);
    QVERIFY(m_opener.opened.isEmpty());
    // Both checks are needed: QFileInfo::exists follows the link to /dev/full, which exists, while
    // isSymLink also catches a dangling link. The test expects the dialog to remove the link
    // itself.
    QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
}

void TestUpdateDialog::viewEscapeOnlyWithoutDownload()
{
    // Three bytes held after one, so the download stops at 1 / 3, shown as "33 %", and stays in
    // progress until release.
    offer(QStringLiteral("v.apk"), QStringLiteral("abc"), true, 1);
    auto state = dialog(QStringLiteral("v.apk"),
                        {.network = AppContext::network(), .folders = &m_folders, .opener = &m_opener});
    QQuickView view;
    setUpQml(*view.engine());
    // Collects every warning the engine reports; the test demands none by the end.
    QmlWarnings warnings(*view.engine());
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The popup is created by hand, with the state and the view's content item as initial
    // properties, so these view tests need no DialogHost.
    QQmlComponent component(view.engine(), QUrl(QStringLiteral("qrc:/Lumtra/widgets/UpdateDialog.qml")));
    std::unique_ptr<QObject> popup(component.createWithInitialProperties(
        {{QStringLiteral("state"), QVariant::fromValue(state.get())},
         {QStringLiteral("parent"), QVariant::fromValue(view.contentItem())}}));
    QVERIFY2(popup, qPrintable(component.errorString()));
    // Opens the popup, waits until it reports opened (past its opening, not just visible), then
    // presses Escape.
    auto escape = [&] {
        QMetaObject::invokeMethod(popup.get(), "open");
        QTRY_VERIFY(popup->property("opened").toBool());
        QTest::keyClick(&view, Qt::Key_Escape);
    };

    // Before a download: Escape closes.
    escape();
    QTRY_VERIFY(!popup->property("visible").toBool());

    // During one: it stays.
    QMetaObject::invokeMethod(popup.get(), "open");
    QTRY_VERIFY(popup->property("opened").toBool());
    // The download is started through the QML button, as a user would start it.
    clickItem(view, findItem(view, QStringLiteral("updateButton")));
    QTRY_COMPARE(state->progressText(), QStringLiteral("33 %"));
    QCOMPARE(findItem(view, QStringLiteral("updateProgressText"))->property("text").toString(),
             QStringLiteral("33 %"));
    QTest::keyClick(&view, Qt::Key_Escape);
    // A close that does not happen cannot be waited for, so the test allows a fixed 100 ms before
    // checking.
    QTest::qWait(100);
    QVERIFY(popup->property("visible").toBool());

    // After the failure (the package is refused): Escape closes again.
    release(QStringLiteral("v.apk"));
    // No verify entry was given, so the completed package is refused and the dialog leaves the
    // downloading state with an error.
    QTRY_VERIFY(!state->downloading());
    QTRY_VERIFY(findItem(view, QStringLiteral("updateErrorText"))->isVisible());
    QTest::keyClick(&view, Qt::Key_Escape);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestUpdateDialog::viewRefusedPackageOffersClose()
{
    offer(QStringLiteral("r.apk"), QStringLiteral("abc"), true, std::nullopt);
    auto state = dialog(QStringLiteral("r.apk"),
                        {.network = AppContext::network(), .folders = &m_folders, .opener = &m_opener});
    QQuickView view;
    setUpQml(*view.engine());
    QmlWarnings warnings(*view.engine());
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQmlComponent component(view.engine(), QUrl(QStringLiteral("qrc:/Lumtra/widgets/UpdateDialog.qml")));
    std::unique_ptr<QObject> popup(component.createWithInitialProperties(
        {{QStringLiteral("state"), QVariant::fromValue(state.get())},
         {QStringLiteral("parent"), QVariant::fromValue(view.contentItem())}}));
    QVERIFY2(popup, qPrintable(component.errorString()));
    QMetaObject::invokeMethod(popup.get(), "open");
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem *close = findItem(view, QStringLiteral("updateCloseButton"));
    QVERIFY(close);
    // The close button stays hidden until a refusal has happened.
    QVERIFY(!close->isVisible());

    clickItem(view, findItem(view, QStringLiteral("updateButton")));
    // Without a verify entry the package is refused as soon as it is complete.
    QTRY_VERIFY(state->refused());
    QTRY_VERIFY(close->isVisible());
    QCOMPARE(close->property("text").toString(), QStringLiteral("Schließen"));
    QVERIFY(findItem(view, QStringLiteral("updateErrorText"))
                ->property("text")
                .toString()
                .startsWith(QStringLiteral("Installation konnte nicht gestartet werden.\n")));
    clickItem(view, close);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestUpdateDialog::showForcedOpensAndCloses()
{
    // Builds the whole root view with no splash delay; its dialog host is the one showForced uses.
    RootViewFixture fixture(QStringLiteral("http://127.0.0.1:9"), {.splash = 0ms});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    DialogHost &dialogs = *fixture.root->dialogs();
    // The url is never downloaded here; the test only opens and closes the dialog.
    UpdateChecker::showForced(dialogs, {.version = QStringLiteral("3.0"), .url = QStringLiteral("x")},
                              {.network = AppContext::network(), .folders = &m_folders, .opener = &m_opener});
    // A QPointer becomes null when its object is destroyed, which is how the end of the test sees
    // the state go with its dialog.
    QPointer<QObject> state = dialogs.viewDialogState();
    QVERIFY(state);
    QTRY_VERIFY(findItem(view, QStringLiteral("updateButton")));
    QPointer<QQuickItem> button = findItem(view, QStringLiteral("updateButton"));
    QTRY_VERIFY(button->isVisible());
    // A click outside leaves it open.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(100);
    QVERIFY(button && button->isVisible());
    // Closed, it is gone with its state.
    QTest::keyClick(&view, Qt::Key_Escape);
    // After closing, both the QML button and the state are destroyed, not necessarily in the same
    // event, hence the waits.
    QTRY_VERIFY(!button);
    QTRY_VERIFY(!state);
    QVERIFY(!dialogs.viewDialogState());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestUpdateDialog::showForcedTwiceShowsOneAfterTheOther()
{
    DialogHost dialogs;
    QSignalSpy changes(&dialogs, &DialogHost::viewDialogChanged);
    const UpdateDialogState::Dependencies dependencies{
        .network = AppContext::network(), .folders = &m_folders, .opener = &m_opener};
    UpdateChecker::showForced(dialogs, {.version = QStringLiteral("3.0"), .url = QStringLiteral("x")},
                              dependencies);
    UpdateChecker::showForced(dialogs, {.version = QStringLiteral("3.1"), .url = QStringLiteral("y")},
                              dependencies);
    // Only one change is signalled: the second forced dialog waits until the first is closed.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(dialogs.viewDialog(), QUrl(QStringLiteral("qrc:/Lumtra/widgets/UpdateDialog.qml")));
    QPointer<UpdateDialogState> first = qobject_cast<UpdateDialogState *>(dialogs.viewDialogState());
    QVERIFY(first);
    QVERIFY(first->text().startsWith(QStringLiteral("Version 3.0 ")));

    // A report for a dialog not shown changes nothing.
    dialogs.viewDialogClosed(dialogs.viewDialogId() + 1);
    QCOMPARE(dialogs.viewDialogState(), first.data());

    dialogs.viewDialogClosed(dialogs.viewDialogId());
    QCOMPARE(changes.size(), 2);
    auto *second = qobject_cast<UpdateDialogState *>(dialogs.viewDialogState());
    QVERIFY(second && second != first);
    QVERIFY(second->text().startsWith(QStringLiteral("Version 3.1 ")));
    // The first state is destroyed after its dialog closed, possibly later in the event loop.
    QTRY_VERIFY(!first);

    dialogs.viewDialogClosed(dialogs.viewDialogId());
    QCOMPARE(changes.size(), 3);
    QVERIFY(!dialogs.viewDialogState());
    // With the queue empty the host shows no dialog: an empty URL and no state.
    QCOMPARE(dialogs.viewDialog(), QUrl());
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
