/*
 * Drives FileDialogPicker's QML file dialog in a shown window. The tests check which filter and
 * file mode each media kind sets, how an accepted choice comes back, that the dialog looks like
 * the program's own popups, and that a second pick is refused while one is open. openDialog starts
 * each pick as a coroutine and leaves it running. A test ends it through the dialog's reject or
 * accepted, then polls the done flag, since the result is written only when the pick resumes.
 */
#include "qml_test_setup.h"
#include "qt_translations.h"
#include "services/file_dialog_picker.h"

#include <QCoroTask>
#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestMediaPicker : public QObject
{
    Q_OBJECT
private:
    QQuickView m_window;

    // Starts a pick and waits until its dialog is open.
    QObject *openDialog(FileDialogPicker &picker, MediaPicker::Kind kind, bool multiple, QStringList *result,
                        bool *done)
    {
        // A lambda with no captures, so the coroutine frame holds copies of its parameters and
        // nothing dangles when the lambda object dies. into and finished must still outlive the
        // pick, which is why every test waits for its done flag.
        auto pick = [](FileDialogPicker *target, MediaPicker::Kind wanted, bool several, QStringList *into,
                       bool *finished) -> QCoro::Task<> {
            *into = co_await target->pick(wanted, several);
            *finished = true;
        };
        pick(&picker, kind, multiple, result, done);
        // Read right after starting, so pick must open its dialog before it first suspends; null
        // means no dialog was opened.
        return picker.openDialog();
    }

private slots:
    void initTestCase()
    {
        // The program's style and Qt's German texts, as the program's start installs them.
        installQtGermanTexts(*QCoreApplication::instance());
        setUpQml(*m_window.engine());
        m_window.resize(800, 600);
        m_window.show();
    }

    void filtersByKind_data()
    {
        QTest::addColumn<MediaPicker::Kind>("kind");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("fileMode");

        // Each extension is listed in lower and upper case. fileMode follows the multiple column:
        // 1 on the one row that allows several files, 0 on the others.
        QTest::newRow("images")
            << MediaPicker::Kind::Image << true
            << QStringLiteral(
                   "Bilder (*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG *.gif *.GIF *.webp *.WEBP *.heic *.HEIC)")
            << 1;
        QTest::newRow("video")
            << MediaPicker::Kind::Video << false
            << QStringLiteral("Videos (*.mp4 *.MP4 *.mov *.MOV *.avi *.AVI *.mkv *.MKV *.webm *.WEBM)") << 0;
        QTest::newRow("audio")
            << MediaPicker::Kind::Audio << false
            << QStringLiteral("Audiodateien (*.mp3 *.MP3 *.aac *.AAC *.m4a *.M4A *.ogg *.OGG *.wav *.WAV "
                              "*.opus *.OPUS)")
            << 0;
    }

    void filtersByKind()
    {
        QFETCH(MediaPicker::Kind, kind);
        QFETCH(bool, multiple);
        QFETCH(QString, filter);
        QFETCH(int, fileMode);
        FileDialogPicker picker(&m_window);
        // A sentinel, so the check after reject proves the pick really wrote an empty list.
        QStringList result{QStringLiteral("untouched")};
        bool done = false;
        QObject *dialog = openDialog(picker, kind, multiple, &result, &done);
        QVERIFY(dialog);
        QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList{filter});
        QCOMPARE(dialog->property("fileMode").toInt(), fileMode);
        // The dialog must be parented to this window so that it opens over it.
        QCOMPARE(dialog->property("parentWindow").value<QWindow *>(), &m_window);

        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(done);
        QCOMPARE(result, QStringList());
        // The dialog may go away only after the answer, so its absence is polled.
        QTRY_VERIFY(!picker.openDialog());
    }

    void acceptedFilesComeBackAsLocalPaths()
    {
        QTemporaryDir dir;
        // A space in the name checks that the result is a plain local path, not a percent-encoded
        // URL.
        const QString path = dir.filePath(QStringLiteral("report final.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        FileDialogPicker picker(&m_window);
        QStringList result;
        bool done = false;
        QObject *dialog = openDialog(picker, MediaPicker::Kind::AnyFile, false, &result, &done);
        QVERIFY(dialog);

        // What the dialog does when the user confirms a choice: the selection, then accepted().
        QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(path)));
        QMetaObject::invokeMethod(dialog, "accepted");
        QTRY_VERIFY(done);
        QCOMPARE(result, QStringList{path});
    }

    // Dark like the program, in German, and in the user's pictures (or home), not the working folder.
    void looksLikeTheProgram()
    {
        FileDialogPicker picker(&m_window);
        QStringList result;
        bool done = false;
        QObject *dialog = openDialog(picker, MediaPicker::Kind::Image, false, &result, &done);
        QVERIFY(dialog);
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // The pictures folder when it exists, otherwise the home folder.
        const QString folder = QDir(pictures).exists() ? pictures : QDir::homePath();
        QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(folder));

        QQuickItem *title = nullptr;
        QTRY_VERIFY((title = visibleText(m_window.contentItem(), QStringLiteral("Bild auswählen"))));
        QQuickItem *popupItem = title;
        // Walks up from the title text to the popup's item; that item's QObject parent is the
        // popup, whose opened state and look are checked next.
        while (popupItem && !popupItem->inherits("QQuickPopupItem"))
            popupItem = popupItem->parentItem();
        QVERIFY(popupItem);
        QTRY_VERIFY(popupItem->parent()->property("opened").toBool());
        const QString problem =
            popupLookProblem(m_window, popupItem->parent(), QStringLiteral("Bild auswählen"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(visibleText(popupItem, QStringLiteral("Abbrechen")));
        QVERIFY(visibleText(popupItem, QStringLiteral("Öffnen")));
        // An empty list means every button shows its label as written.
        QCOMPARE(buttonLabelsNotAsWritten(popupItem), QStringList());
        keepShot(m_window, QStringLiteral("file-dialog"));

        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(done);
    }

    void oneDialogAtATime()
    {
        FileDialogPicker picker(&m_window);
        QStringList first;
        QStringList second{QStringLiteral("untouched")};
        bool firstDone = false;
        bool secondDone = false;
        QObject *dialog = openDialog(picker, MediaPicker::Kind::Image, false, &first, &firstDone);
        QVERIFY(dialog);
        openDialog(picker, MediaPicker::Kind::Video, false, &second, &secondDone);
        // The second pick ends at once, with no turn of the event loop. It returns an empty list
        // and leaves the first dialog as the open one.
        QVERIFY(secondDone);
        QCOMPARE(second, QStringList());
        QCOMPARE(picker.openDialog(), dialog);
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(firstDone);
    }
};

QTEST_MAIN(TestMediaPicker)
#include "tst_media_picker.moc"
