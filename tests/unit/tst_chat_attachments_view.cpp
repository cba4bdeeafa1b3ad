/*
 * Tests the chat screen's attachment views against a live attachment state: the photo tray, the
 * recorder row, the attachment sheet and the live waveform. Each test's init builds a fresh
 * REST-backed screen fixture, a fake picker and recorder, and an upload service over them, then
 * opens a chat page whose attachments use those fakes. Tests load an inline QML scene bound to
 * that page's attachment state, act by clicks or by calling the state directly, and check items
 * found by objectName. Cleanup tears everything down in reverse order and waits for the database
 * worker. The waveform test renders the item alone and counts red pixels per column.
 */
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "fake_audio_recorder.h"
#include "fake_media_picker.h"
#include "qml_test_setup.h"
#include "screens/chat/chat_attachments.h"
#include "screens/chat/chat_screen.h"
#include "services/media/media_upload_service.h"
#include "services/store/database/database_worker.h"

#include <QCoroTask>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

// Photo tray and recorder row are stacked at the window's bottom, with the sheet as an overlay;
// all three share the one required attachments object that show() passes in.
const QByteArray attachmentsView = R"(
import QtQuick
import Lumtra

Rectangle {
    id: root

    required property ChatAttachmentsState attachments

    color: AppTheme.pageBackground

    Column {
        anchors.bottom: parent.bottom
        width: parent.width

        ChatPhotoTray {
            width: parent.width
            attachments: root.attachments
        }

        ChatRecorderRow {
            width: parent.width
            attachments: root.attachments
        }
    }

    ChatAttachmentSheet {
        attachments: root.attachments
    }
}
)";

// The waveform sits alone, 40 by 20, on black, so any red pixel can only come from its drawing;
// the root's levels are set as an initial property from each data row.
const QByteArray waveformView = R"(
import QtQuick
import Lumtra

Rectangle {
    required property var levels

    color: "black"

    LiveWaveformItem {
        objectName: "waveform"
        width: 40
        height: 20
        levels: parent.levels
        color: "red"
    }
}
)";

// Collects non-empty text properties depth-first, each parent before its children, so a test can
// find a title anywhere inside an entry without knowing its layout; items with no text property
// give an empty string and are skipped.
QStringList textsUnder(QQuickItem *root)
{
    QStringList texts;
    const QString text = root->property("text").toString();
    if (!text.isEmpty())
        texts.append(text);
    for (QQuickItem *child : root->childItems())
        texts += textsUnder(child);
    return texts;
}

} // namespace

// The tray, the recorder row and the sheet on a conversation's attachments: what they show and
// what a click asks of the state.
class TestChatAttachmentsView : public QObject
{
    Q_OBJECT

private slots:
    // The server starts once for the whole run, and the photo folder must be usable because
    // writePhotos saves into it.
    void initTestCase()
    {
        QVERIFY2(m_rest.start(), qPrintable(m_rest.server.errorText()));
        QVERIFY(m_photos.isValid());
    }

    // Built in dependency order: the upload service needs the picker and a work folder under the
    // fixture's folder, and the page needs the upload service and recorder, so each exists before
    // anything that points to it. The wait lets the timeline finish its first load, for up to 20
    // s, before a test acts.
    void init()
    {
        m_rest.reset();
        m_services = std::make_unique<ChatScreenFixture>(m_rest);
        QVERIFY(m_services->init());
        m_picker = std::make_unique<FakeMediaPicker>();
        m_recorder = std::make_unique<FakeAudioRecorder>();
        m_uploads = std::make_unique<MediaUploadService>(MediaUploadService::Dependencies{
            .server = *m_rest.appServer,
            .picker = m_picker.get(),
            .workFolder = m_services->folder.filePath(QStringLiteral("work"))});
        ChatScreenFixture::Dependencies deps = m_services->dependencies();
        deps.page.attachments = {.uploads = m_uploads.get(), .recorder = m_recorder.get()};
        m_page = ChatScreenFixture::open(ChatScreenState::Inputs{.chatId = QStringLiteral("chat-kalle")},
                                         std::move(deps));
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->timeline()->loading(), 20000);
    }

    // Posted events are flushed first so the page's pending work runs while its dependencies still
    // exist; the page then goes before the uploads, recorder and picker it points to. Waiting for
    // the database worker keeps queued writes from reaching the next test.
    void cleanup()
    {
        QCoreApplication::sendPostedEvents();
        m_page.reset();
        m_uploads.reset();
        m_recorder.reset();
        m_picker.reset();
        m_services.reset();
        DatabaseWorker::instance().waitForIdle();
    }

    void theTrayShowsFourCellsAndCountsTheRest()
    {
        ChatAttachmentsState &attachments = *m_page->attachments();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view));
        QQuickItem *tray = findItem(view, QStringLiteral("photoTray"));
        QVERIFY(!tray->isVisible());

        // Six photos give four visible cells, and the fourth carries a "+2" overlay for the 6 - 4
        // photos not shown; removing one later leaves 5, so it reads "+1".
        addPhotos(6);
        QTRY_VERIFY(tray->isVisible());
        QCOMPARE(findItem(view, QStringLiteral("trayCount"))->property("text").toString(),
                 QStringLiteral("6 Fotos"));
        const QList<QQuickItem *> cells = visibleItems(tray, QStringLiteral("trayCell"));
        QCOMPARE(cells.size(), 4);
        // Square cells, 6 apart, across the tray less its insets.
        QCOMPARE(cells.at(0)->width(), cells.at(0)->height());
        // Retried because the tray's layout settles after it becomes visible.
        QTRY_COMPARE(cells.at(1)->x() - cells.at(0)->x(), cells.at(0)->width() + 6);
        const QList<QQuickItem *> more = visibleItems(tray, QStringLiteral("trayMore"));
        QCOMPARE(more.size(), 1);
        QCOMPARE(more.first()->parentItem(), cells.at(3));
        QCOMPARE(more.first()->childItems().first()->property("text").toString(), QStringLiteral("+2"));
        keepShot(view, QStringLiteral("35-photo-tray-six"));

        // The first cell's remove button takes the first photo; then the header's buttons.
        const QStringList before = attachments.pendingAttachments();
        clickItem(view, visibleItems(cells.at(0), QStringLiteral("trayRemove")).first());
        QTRY_COMPARE(attachments.pendingAttachments(), before.mid(1));
        QTRY_COMPARE(
            visibleItems(tray, QStringLiteral("trayMore")).first()->childItems().first()->property("text"),
            QVariant(QStringLiteral("+1")));
        clickItem(view, findItem(view, QStringLiteral("trayAddMore")));
        QTRY_VERIFY(attachments.sheetOpen());
        // Closed directly so the open sheet cannot cover the clear button for the next click.
        attachments.closeAttachmentSheet();
        clickItem(view, findItem(view, QStringLiteral("trayClear")));
        QTRY_VERIFY(!tray->isVisible());
        QVERIFY(attachments.pendingAttachments().isEmpty());
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view);
    }

    void theSheetOffersFiveEntries()
    {
        ChatAttachmentsState &attachments = *m_page->attachments();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view));
        attachments.showAttachmentPicker();
        // Waits until the last entry exists before looking any entry up by its objectName suffix;
        // titles and results are paired by index.
        QTRY_VERIFY(findItem(view, QStringLiteral("attachmentEntry_file")));
        const QStringList titles{QStringLiteral("Kamera"), QStringLiteral("Fotos (mehrere)"),
                                 QStringLiteral("Video"), QStringLiteral("Audio"), QStringLiteral("Datei")};
        const QStringList results{QStringLiteral("camera"), QStringLiteral("images"), QStringLiteral("video"),
                                  QStringLiteral("audio"), QStringLiteral("file")};
        for (qsizetype i = 0; i < results.size(); ++i) {
            QQuickItem *entry = findItem(view, QStringLiteral("attachmentEntry_") + results.at(i));
            QVERIFY(entry);
            QVERIFY(textsUnder(entry).contains(titles.at(i)));
        }
        QQuickItem *images = findItem(view, QStringLiteral("attachmentEntry_images"));
        // Risen in full above the window's bottom edge.
        QTRY_VERIFY(images->isVisible() && images->height() > 0 &&
                    images->mapToScene(QPointF(0, images->height())).y() <= view.height());
        const QStringList photos = writePhotos(2);
        // The fake picker answers the next pick with these two paths; choosing the images entry
        // must add exactly them, in order, and close the sheet.
        m_picker->answers = {photos};
        clickItem(view, images);
        QTRY_COMPARE(attachments.pendingAttachments(), photos);
        QVERIFY(!attachments.sheetOpen());
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view);
    }

    void theRecorderRowShowsTheRunningRecording()
    {
        ChatAttachmentsState &attachments = *m_page->attachments();
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(show(view));
        QQuickItem *row = findItem(view, QStringLiteral("recorderRow"));
        QVERIFY(!row->isVisible());
        // The hidden row's dot does not blink: a running animation repaints the whole window.
        QObject *blink = view.rootObject()->findChild<QObject *>(QStringLiteral("recordingBlink"));
        QVERIFY(blink);
        QVERIFY(!blink->property("running").toBool());

        // Blocks until the start task finishes, so the fake recorder list already holds the
        // recorder this recording uses.
        QCoro::waitFor(attachments.startRecordingTask());
        QTRY_VERIFY(row->isVisible());
        QList<double> levels;
        // Eighty levels from -60 upward in steps of 7, wrapping at 60: i = 0 gives -60, i = 1
        // gives -53, i = 9 gives -60 + 3 = -57; every value stays between -60 and -1.
        for (int i = 0; i < 80; ++i)
            levels.append(-60 + (i * 7) % 60);
        m_recorder->made.last()->report(levels);
        // The last manual timer made is the one counting seconds; three one-second advances must
        // show 00:03.
        ManualTimer *second = m_services->timers.last();
        for (int i = 0; i < 3; ++i)
            second->advance(std::chrono::seconds(1));
        QTRY_COMPARE(findItem(view, QStringLiteral("recordingElapsed"))->property("text").toString(),
                     QStringLiteral("00:03"));
        QCOMPARE(
            findItem(view, QStringLiteral("liveWaveform"))->property("levels").value<QList<double>>().size(),
            80);
        // The dot blinks.
        QQuickItem *dot = findItem(view, QStringLiteral("recordingDot"));
        QVERIFY(blink->property("running").toBool());
        // Opacity must fall below 0.5 and then rise above 0.9, which shows it cycles rather than
        // resting at one value.
        QTRY_VERIFY(dot->opacity() < 0.5);
        QTRY_VERIFY(dot->opacity() > 0.9);
        keepShot(view, QStringLiteral("35-recorder-row"));

        clickItem(view, findItem(view, QStringLiteral("discardRecording")));
        QTRY_VERIFY(!row->isVisible());
        QVERIFY(!blink->property("running").toBool());
        // Discarding must cancel the recorder exactly once.
        QCOMPARE(m_recorder->made.last()->cancels, 1);
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        closeView(view);
    }

    void theLiveWaveformDrawsTheNewestLevels_data()
    {
        QTest::addColumn<QList<double>>("levels");
        // Rows touched by red in the columns x = 1 (the first bar), 5 (the second), 3 (a gap) and
        // 37 (the tenth, the last that fits 40 px), in a view 20 px high.
        QTest::addColumn<QList<int>>("redRows");

        // With no levels, each column holds the same 2-row line; in the other rows the gap column
        // x = 3 has no red, and with only two bars column 37 has none.
        QTest::newRow("before the first level: a line across") << QList<double>{} << QList<int>{2, 2, 2, 2};
        QTest::newRow("full, then silent at the 5 % minimum")
            << QList<double>{1.0, 0.0} << QList<int>{20, 2, 0, 0};
        // Twelve zeros then 1.0 make thirteen levels; the newest ten are nine zeros and the 1.0,
        // so the first two bars sit at the minimum of 2 rows and the tenth bar, at x = 37, fills
        // all 20.
        QList<double> many(12, 0.0);
        many.append(1.0);
        QTest::newRow("the newest ten of thirteen") << many << QList<int>{2, 2, 0, 20};
    }

    void theLiveWaveformDrawsTheNewestLevels()
    {
        QFETCH(QList<double>, levels);
        QFETCH(QList<int>, redRows);

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        setUpQml(*view.engine());
        QVERIFY(
            showQml(view, waveformView, {{QStringLiteral("levels"), QVariant::fromValue(levels)}}, {40, 20}));
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = view.grabWindow();
        // Counts pixels in column x that are clearly red (red above 20, green below 20); the black
        // background adds none.
        const auto redIn = [&image](int x) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                const QColor pixel = image.pixelColor(x, y);
                count += pixel.red() > 20 && pixel.green() < 20 ? 1 : 0;
            }
            return count;
        };
        QCOMPARE((QList<int>{redIn(1), redIn(5), redIn(3), redIn(37)}), redRows);
        // Only for the empty row: the middle column's strongest red stays under 120, so the line
        // is drawn fainter than a full bar would be.
        if (levels.isEmpty()) {
            // The line is the colour at 30 %, the bars at full strength.
            int strongest = 0;
            for (int y = 0; y < image.height(); ++y)
                strongest = std::max(strongest, image.pixelColor(20, y).red());
            QVERIFY(strongest < 120);
        }
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

private:
    // Sets up the engine before the scene loads, shows it at 420 by 600, and waits until the
    // window is exposed so geometry and grabs are valid.
    bool show(QQuickView &view)
    {
        setUpQml(*view.engine());
        return showQml(view, attachmentsView,
                       {{QStringLiteral("attachments"), QVariant::fromValue(m_page->attachments())}},
                       {420, 600}) &&
               QTest::qWaitForWindowExposed(&view);
    }

    // Clearing the source destroys the scene, and flushing deferred deletes removes its items now,
    // while the page they are bound to still exists until cleanup.
    void closeView(QQuickView &view)
    {
        view.setSource(QUrl());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The running counter gives each image its own name across calls, so later calls never
    // overwrite earlier files: two photos in the first call become p0-0.png (60 px wide) and
    // p1-1.png (70 px), each with its own hue.
    QStringList writePhotos(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = m_photos.filePath(QStringLiteral("p%1-%2.png").arg(m_written++).arg(i));
            QImage image(QSize(60 + 10 * i, 40), QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 50) % 360, 220, 230));
            image.save(path);
            paths.append(path);
        }
        return paths;
    }

    // Adds photos the way a user would: the picker's answer is queued, the sheet is opened and the
    // images entry is chosen.
    void addPhotos(int count)
    {
        m_picker->answers = {writePhotos(count)};
        m_page->attachments()->showAttachmentPicker();
        m_page->attachments()->chooseAttachment(ChatAttachmentsState::images);
    }

    ChatRestFixture m_rest;
    QTemporaryDir m_photos;
    int m_written = 0;
    std::unique_ptr<ChatScreenFixture> m_services;
    std::unique_ptr<FakeMediaPicker> m_picker;
    std::unique_ptr<FakeAudioRecorder> m_recorder;
    std::unique_ptr<MediaUploadService> m_uploads;
    std::unique_ptr<ChatScreenState> m_page;
};

QTEST_MAIN(TestChatAttachmentsView)
#include "tst_chat_attachments_view.moc"
