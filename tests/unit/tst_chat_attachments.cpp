/*
 * Qt Test suite that drives a chat page's attachment state through picking photos and files, the
 * camera and voice recording. It works against fakes for the media picker, transcoder, recorder
 * and camera, a REST test server and a socket double. initTestCase starts the server and socket
 * double once for the run. init rebuilds the services fresh before each test. openPage wires them
 * into the page and waits for the timeline to load. Each test then calls the send coroutines
 * through QCoro::waitFor and checks the server's request log, the socket's "message:send" events,
 * the timeline, the snack bar and the work folder. Held server answers let a test look at the page
 * while an upload is still in flight.
 */
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "fake_audio_recorder.h"
#include "fake_media_picker.h"
#include "fake_transcoder.h"
#include "navigation/snack_bar_host.h"
#include "platform/session_keys.h"
#include "screens/chat/chat_attachments.h"
#include "screens/chat/chat_screen.h"
#include "services/media/media_file_cache_service.h"
#include "services/media/media_upload_service.h"
#include "services/media/media_work_folder.h"
#include "socket_double.h"

#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Chat id that every page opens on; it is expected back as each announced payload's chatId and
// forms the draft key.
const QString kalleChat = QStringLiteral("chat-kalle");
// Path that the server's request log is filtered by, so its size counts the uploads made.
const QString uploadPath = QStringLiteral("/api/media/upload");

// The voice bodies' numbers, e.g. "[0.0,0.5]" → 2.
qsizetype numbersIn(const QString &body)
{
    // "[]" has no comma and would otherwise count as one number; "[0.0,0.5,1.0]" has two commas
    // and gives 3.
    return body == QLatin1StringView("[]") ? 0 : body.count(QLatin1Char(',')) + 1;
}

} // namespace

// The conversation's attachments against the test double: what goes up, in which order, what the
// socket announces, what the page shows meanwhile and which files are left behind.
class TestChatAttachments : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole run, while init and cleanup wrap every test function and every data
    // row.
    void initTestCase();
    void init();
    void cleanup();

    void sixTrayPhotosGoUpOneAfterAnotherCaptionFirst();
    // Each _data slot fills rows, and QTest runs the matching test once per row, with QFETCH
    // reading that row's columns.
    void theSendButtonHandsTrayPhotosOverWithTheFieldAsCaption_data();
    void theSendButtonHandsTrayPhotosOverWithTheFieldAsCaption();
    void theTrayKeepsEachPathOnceInOrder_data();
    void theTrayKeepsEachPathOnceInOrder();
    void aRefusedPhotoUploadRemovesOnlyItsEntry();
    void aPickedFileGoesUpAsTheSheetsKind_data();
    void aPickedFileGoesUpAsTheSheetsKind();
    void withoutConnectionTheEntryGoesAndNothingIsEmitted_data();
    void withoutConnectionTheEntryGoesAndNothingIsEmitted();
    void theSheetAndTheCameraWaitWhileBusy();
    void aVoiceMessageCarriesItsLevels_data();
    void aVoiceMessageCarriesItsLevels();
    void theElapsedTimeCountsPastNinetyNineMinutes();
    void aRecordingThatCannotStartLeavesTheComposer_data();
    void aRecordingThatCannotStartLeavesTheComposer();
    void aDiscardedRecordingLeavesNoFile();
    void closingDiscardsTheRecordingAndAnnouncesNoUpload();

private:
    // Returns the page only after its timeline has stopped loading.
    std::unique_ptr<ChatScreenState> openPage();
    void connectChat();
    // Several PNGs of their own in the test's folder.
    QStringList writePhotos(int count);
    // The first argument of every "message:send" event the socket double saw, in order.
    QJsonArray mediaSends();
    // The fake recorder's most recent recording, or null if none was made yet.
    FakeAudioRecording *recording() const;
    // Holds the next upload until the double's held answers are let go, then answers it as the
    // double would have.
    void holdNextUpload();
    // The work folder's files, recordings and copies on their way to the server.
    QStringList workFiles() const;

    // REST fixture holding the test server, preferences and network; it is started once and reset
    // per test.
    ChatRestFixture m_fx;
    // Built once from the server in initTestCase, so it lasts across the per-test resets of the
    // fixture.
    std::unique_ptr<SocketDouble> m_sockets;
    std::unique_ptr<ChatScreenFixture> m_services;
    // Shared by every test in the run; writePhotos' counter keeps the file names in it distinct.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeMediaPicker> m_picker;
    std::unique_ptr<FakeTranscoder> m_transcoder;
    std::unique_ptr<FakeAudioRecorder> m_recorder;
    std::unique_ptr<MediaUploadService> m_uploads;
    std::unique_ptr<MediaFileCacheService> m_mediaCache;
    std::unique_ptr<SnackBarHost> m_snackBars;
    // What the camera page would close with, one answer per opening.
    QList<std::optional<QString>> m_cameraAnswers;
    // Index into m_cameraAnswers for the next opening; it counts every opening, even those past
    // the end of the list.
    int m_cameraOpenings = 0;
};

void TestChatAttachments::initTestCase()
{
    // On failure the server's error text is printed with the check.
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
    m_sockets = std::make_unique<SocketDouble>(m_fx.server);
    QVERIFY(m_dir.isValid());
}

// Order matters: the fixture is reset before the services are built on it, and the upload service
// is built after the picker and transcoder it is handed.
void TestChatAttachments::init()
{
    m_fx.reset();
    m_services = std::make_unique<ChatScreenFixture>(m_fx);
    QVERIFY(m_services->init());
    m_picker = std::make_unique<FakeMediaPicker>();
    m_transcoder = std::make_unique<FakeTranscoder>();
    m_recorder = std::make_unique<FakeAudioRecorder>();
    // The work folder sits under the services' folder, and workFiles lists it to prove recordings
    // and upload copies were removed.
    m_uploads = std::make_unique<MediaUploadService>(
        MediaUploadService::Dependencies{.server = *m_fx.appServer,
                                         .picker = m_picker.get(),
                                         .transcoder = m_transcoder.get(),
                                         .workFolder = m_services->folder.filePath(QStringLiteral("work"))});
    // The media cache keeps its files under "media", which the first test checks each shown
    // photo's localPath against.
    m_mediaCache = std::make_unique<MediaFileCacheService>(
        m_fx.network, m_services->folder.filePath(QStringLiteral("media")));
    m_snackBars = std::make_unique<SnackBarHost>();
    // The camera script and its opening count start empty, so a test that sets no answers sees a
    // closed camera.
    m_cameraAnswers.clear();
    m_cameraOpenings = 0;
    // Every test runs signed in as alice.
    m_fx.storeSession(ChatRestFixture::aliceToken, ChatRestFixture::aliceId);
}

void TestChatAttachments::cleanup()
{
    // Queued resumptions of finished waits run before their frames' owners go.
    QCoreApplication::sendPostedEvents();
    // Teardown runs in reverse of construction: the upload service goes before the picker and
    // transcoder it was given raw pointers to, and the services fixture goes last.
    m_snackBars.reset();
    m_uploads.reset();
    m_mediaCache.reset();
    m_recorder.reset();
    m_transcoder.reset();
    m_picker.reset();
    m_services.reset();
}

std::unique_ptr<ChatScreenState> TestChatAttachments::openPage()
{
    ChatScreenFixture::Dependencies deps = m_services->dependencies();
    // One chained assignment gives the page and the timeline's conversation the same cache.
    deps.page.media = deps.timeline.conversation.media = m_mediaCache.get();
    deps.page.attachments = {.uploads = m_uploads.get(),
                             .recorder = m_recorder.get(),
                             .snackBars = m_snackBars.get(),
                             .capturePhoto = [this]() -> QCoro::Task<std::optional<QString>> {
                                 const std::optional<QString> answer =
                                     m_cameraOpenings < m_cameraAnswers.size()
                                         ? m_cameraAnswers.at(m_cameraOpenings)
                                         : std::nullopt;
                                 ++m_cameraOpenings;
                                 co_return answer;
                             }};
    auto page = ChatScreenFixture::open(
        ChatScreenState::Inputs{.chatId = kalleChat, .title = QStringLiteral("Kalle")}, std::move(deps));
    // The QTRY macro returns void from its enclosing function on failure, which a function
    // returning a pointer cannot do, so it runs inside a lambda; the page waits up to 20 seconds
    // to load.
    [&page] { QTRY_VERIFY_WITH_TIMEOUT(!page->timeline()->loading(), 20000); }();
    return page;
}

void TestChatAttachments::connectChat()
{
    // A failed check returns only from this helper, so the calling test still runs on. Tests that
    // skip this call leave the socket unconnected.
    QVERIFY(m_services->connect());
}

QStringList TestChatAttachments::writePhotos(int count)
{
    // The counter is static, so names keep counting across tests: the first call of six writes
    // photo-1 to photo-6 and the next call starts at photo-7.
    static int written = 0;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("photo-%1.png").arg(++written));
        // The width grows by one pixel per photo and the hue steps by 40 degrees, so no two files
        // in a call are the same.
        QImage image(QSize(40 + i, 30), QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 40) % 360, 200, 200));
        // qFatal is used because a helper that returns a list cannot use QVERIFY.
        if (!image.save(path))
            qFatal("cannot write %s", qPrintable(path));
        paths.append(path);
    }
    return paths;
}

QJsonArray TestChatAttachments::mediaSends()
{
    QJsonArray sends;
    for (const QJsonValue &event : m_sockets->events(QStringLiteral("message:send")))
        sends.append(event.toObject().value(QStringLiteral("args")).toArray().first());
    return sends;
}

FakeAudioRecording *TestChatAttachments::recording() const
{
    // With no recording yet this gives null, which callers check before use.
    return m_recorder->made.isEmpty() ? nullptr : m_recorder->made.last().data();
}

void TestChatAttachments::holdNextUpload()
{
    // The address lies under the server's base URL, so a held upload passes the same mediaUrl
    // checks as a normal one.
    const QString url = m_fx.server.baseUrl() + QStringLiteral("/media/files/held.png");
    m_fx.server.setNextAnswer({.method = QStringLiteral("POST"),
                               .path = uploadPath,
                               .body = QJsonObject{{QStringLiteral("ok"), true},
                                                   {QStringLiteral("url"), url},
                                                   {QStringLiteral("fileName"), QStringLiteral("held.png")},
                                                   {QStringLiteral("fileSize"), 3},
                                                   {QStringLiteral("mimeType"), QStringLiteral("image/png")}},
                               .held = true});
}

QStringList TestChatAttachments::workFiles() const
{
    // Only plain files are counted, so the check ignores subfolders and dot entries.
    return QDir(m_uploads->workFolder().path()).entryList(QDir::Files);
}

void TestChatAttachments::sixTrayPhotosGoUpOneAfterAnotherCaptionFirst()
{
    connectChat();
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    const QStringList photos = writePhotos(6);
    // The picker answers one list per opening, so here a single pick returns all six photos.
    m_picker->answers = {photos};
    attachments.showAttachmentPicker();
    attachments.chooseAttachment(ChatAttachmentsState::images);
    QTRY_COMPARE(attachments.pendingAttachments(), photos);
    // The tray shows four cells and "+2" for the rest: 6 photos minus 4 cells leaves 2.
    QCOMPARE(attachments.trayCountText(), QStringLiteral("6 Fotos"));
    QCOMPARE(attachments.trayMoreText(), QStringLiteral("+2"));
    QCOMPARE(attachments.trayCells().size(), 4);
    QCOMPARE(attachments.trayCells().first(), QUrl::fromLocalFile(photos.first()));

    QStringList shownIds;
    // Ids are collected in the order the timeline inserts them, to compare with the order they are
    // announced.
    connect(page->timeline(), &ChatTimeline::messageInserted, this,
            [&page, &shownIds](int row) { shownIds.append(page->timeline()->messages().at(row).id); });
    QSignalSpy started(&attachments, &ChatAttachmentsState::photoSendStarted);
    // waitFor returns only after all six uploads have finished.
    QCoro::waitFor(attachments.sendPendingImages(QStringLiteral("Pogo!")));

    QCOMPARE(started.size(), 1);
    QVERIFY(attachments.pendingAttachments().isEmpty());
    QVERIFY(!attachments.busy());
    const QJsonArray uploads = m_fx.server.requests(uploadPath);
    QCOMPARE(uploads.size(), 6);
    // Every upload must arrive at or after the time the previous one was answered, which proves
    // they ran strictly one at a time.
    for (qsizetype i = 1; i < uploads.size(); ++i) {
        const QJsonObject previous = uploads.at(i - 1).toObject();
        const QJsonObject next = uploads.at(i).toObject();
        QVERIFY2(next.value(QStringLiteral("receivedAt")).toDouble() >=
                     previous.value(QStringLiteral("answeredAt")).toDouble(),
                 "an upload started before the previous one was answered");
    }
    // Announcing over the socket may lag behind the uploads, hence the polling compare.
    QTRY_COMPARE(mediaSends().size(), 6);
    const QJsonArray sends = mediaSends();
    QStringList sentIds;
    QStringList bodies;
    for (const QJsonValue &send : sends) {
        const QJsonObject payload = send.toObject();
        QCOMPARE(payload.value(QStringLiteral("type")).toString(), QStringLiteral("image"));
        QCOMPARE(payload.value(QStringLiteral("chatId")).toString(), kalleChat);
        QVERIFY(!payload.contains(QStringLiteral("replyToId")));
        QVERIFY(payload.value(QStringLiteral("mediaUrl")).toString().startsWith(m_fx.server.baseUrl()));
        sentIds.append(payload.value(QStringLiteral("localId")).toString());
        bodies.append(payload.value(QStringLiteral("body")).toString());
    }
    QCOMPARE(sentIds, shownIds);
    // Only the first photo carries the caption; the other five go with empty bodies.
    QCOMPARE(bodies, (QStringList{QStringLiteral("Pogo!"), {}, {}, {}, {}, {}}));
    // Each entry waits for its echo, with the upload's address and its picture from the cache.
    for (const QString &id : std::as_const(shownIds)) {
        QVERIFY(page->timeline()->optimisticIds().contains(id));
        const std::optional<ChatMessage> entry = page->timeline()->shownMessage(id);
        QVERIFY(entry && entry->mediaUrl && entry->localPath);
        QVERIFY(entry->localPath->startsWith(m_services->folder.filePath(QStringLiteral("media"))));
    }
    QCOMPARE(page->timeline()->shownMessage(shownIds.first())->body, QStringLiteral("Pogo!"));
    QVERIFY(page->timeline()->shownMessage(shownIds.last())->body.isEmpty());
}

void TestChatAttachments::theSendButtonHandsTrayPhotosOverWithTheFieldAsCaption_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("replying") << QStringLiteral("reply");
    QTest::newRow("editing") << QStringLiteral("edit");
}

void TestChatAttachments::theSendButtonHandsTrayPhotosOverWithTheFieldAsCaption()
{
    QFETCH(QString, mode);
    // The draft is stored under a prefix plus the chat id.
    const QString draftKey = SessionKeys::draftPrefix + kalleChat;
    connectChat();
    // The stored draft comes back into the field and becomes the caption.
    m_fx.preferences.setString(draftKey, QStringLiteral("  Pogo!  "));
    auto page = openPage();
    ChatComposerState &composer = *page->composer();
    ChatAttachmentsState &attachments = *page->attachments();
    QTRY_COMPARE(composer.text(), QStringLiteral("  Pogo!  "));
    ChatMessage answered = *page->timeline()->shownMessage(QStringLiteral("m-k1"));
    // In edit mode the edit starts on m-k2 before the reply is set, and the field is then typed
    // over with "Pogo!".
    if (mode == u"edit")
        composer.startEdit(*page->timeline()->shownMessage(QStringLiteral("m-k2")));
    composer.setReply(answered);
    if (mode == u"edit")
        composer.userEdited(QStringLiteral("Pogo!"), 5, 5, 5);

    // Adding photos to the tray must announce a change of canSend even though the text field is
    // not empty.
    QSignalSpy canSend(&composer, &ChatComposerState::canSendChanged);
    const QStringList photos = writePhotos(2);
    m_picker->answers = {photos};
    attachments.showAttachmentPicker();
    attachments.chooseAttachment(ChatAttachmentsState::images);
    QTRY_COMPARE(attachments.pendingAttachments(), photos);
    QVERIFY(!canSend.isEmpty());
    QVERIFY(composer.canSend());
    composer.sendMessage();

    // The field's text goes with the first photo only; no text message, no reply.
    QTRY_COMPARE(mediaSends().size(), 2);
    QCOMPARE(m_fx.server.requests(uploadPath).size(), 2);
    // The padded draft "  Pogo!  " goes out trimmed as "Pogo!".
    QCOMPARE(mediaSends().at(0)[u"body"].toString(), QStringLiteral("Pogo!"));
    QVERIFY(mediaSends().at(1)[u"body"].toString().isEmpty());
    for (const QJsonValue &send : mediaSends()) {
        QCOMPARE(send[u"type"].toString(), QStringLiteral("image"));
        QVERIFY(!send.toObject().contains(QStringLiteral("replyToId")));
    }
    QCOMPARE(composer.text(), QString());
    QVERIFY(!composer.replying());
    // Edit mode survives the photo send, while reply mode is cleared.
    QCOMPARE(composer.editing(), mode == u"edit");
    QVERIFY(!composer.canSend());
    // Sending the photos also removes the stored draft.
    QVERIFY(!m_fx.preferences.getString(draftKey));
    QTRY_VERIFY(!attachments.busy());
    // No request went to m-k2's path, so the edit was not saved.
    QVERIFY(m_fx.server.requests(QStringLiteral("/api/chats/chat-kalle/messages/m-k2")).isEmpty());

    // With the tray empty again the send button is the text's once more.
    composer.userEdited(QStringLiteral("x"), 1, 1, 1);
    QVERIFY(composer.canSend());
    composer.userEdited(QString(), 0, 0, 0);
    QVERIFY(!composer.canSend());
}

void TestChatAttachments::theTrayKeepsEachPathOnceInOrder_data()
{
    QTest::addColumn<QList<QStringList>>("gallery");
    QTest::addColumn<QList<std::optional<QString>>>("camera");
    QTest::addColumn<QStringList>("tray");
    QTest::addColumn<QString>("count");

    const QString a = QStringLiteral("/p/a.jpg");
    const QString b = QStringLiteral("/p/b.jpg");
    const QString c = QStringLiteral("/p/c.jpg");
    // A row's gallery holds one list per picker opening, its camera list holds one answer per
    // camera opening, and its tray is the expected result.
    QTest::newRow("one photo") << QList<QStringList>{{a}} << QList<std::optional<QString>>{} << QStringList{a}
                               << QStringLiteral("1 Fotos");
    // The second pick {b, a} adds only b, because a is already in the tray, giving {a, b}.
    QTest::newRow("the same photo picked twice")
        << QList<QStringList>{{a}, {b, a}} << QList<std::optional<QString>>{} << QStringList{a, b}
        << QStringLiteral("2 Fotos");
    // Of the three camera openings, the closed one adds nothing and the repeated c is kept once.
    QTest::newRow("a camera photo joins once, a closed camera adds nothing")
        << QList<QStringList>{{a, b}} << QList<std::optional<QString>>{c, std::nullopt, c}
        << QStringList{a, b, c} << QStringLiteral("3 Fotos");
    // Even an empty pick gives a count text of "0 Fotos".
    QTest::newRow("a cancelled pick") << QList<QStringList>{{}} << QList<std::optional<QString>>{}
                                      << QStringList{} << QStringLiteral("0 Fotos");
}

void TestChatAttachments::theTrayKeepsEachPathOnceInOrder()
{
    QFETCH(QList<QStringList>, gallery);
    QFETCH(QList<std::optional<QString>>, camera);
    QFETCH(QStringList, tray);
    QFETCH(QString, count);

    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    m_picker->answers = gallery;
    m_cameraAnswers = camera;
    // Each pick waits until the picker has seen its request before the next one starts, so picks
    // never overlap.
    for (qsizetype i = 0; i < gallery.size(); ++i) {
        attachments.showAttachmentPicker();
        attachments.chooseAttachment(ChatAttachmentsState::images);
        QTRY_COMPARE(m_picker->requests.size(), i + 1);
        for (const QString &path : gallery.at(i))
            QTRY_VERIFY(attachments.pendingAttachments().contains(path));
    }
    for (qsizetype i = 0; i < camera.size(); ++i) {
        // From the sheet and from the text field's button alike.
        if (i % 2 == 0) {
            attachments.showAttachmentPicker();
            attachments.chooseAttachment(ChatAttachmentsState::camera);
        } else {
            attachments.addCameraPhotoInline();
        }
        QTRY_COMPARE(m_cameraOpenings, i + 1);
    }
    QTRY_COMPARE(attachments.pendingAttachments(), tray);
    QCOMPARE(attachments.trayCountText(), count);
    // With at most three photos every one gets a cell, so the more-text stays empty.
    QVERIFY(attachments.trayMoreText().isEmpty());
    // The first picker request must be for images with the flag true.
    QVERIFY(m_picker->requests.isEmpty() ||
            m_picker->requests.first() == qMakePair(MediaPicker::Kind::Image, true));

    // Removing by index and clearing are only checked when at least two photos are in the tray.
    if (tray.size() > 1) {
        attachments.removeAttachment(0);
        QCOMPARE(attachments.pendingAttachments(), tray.mid(1));
        attachments.clearAttachments();
        QVERIFY(attachments.pendingAttachments().isEmpty());
    }
    // Editing the tray never starts an upload.
    QVERIFY(m_fx.server.requests(uploadPath).isEmpty());
}

void TestChatAttachments::aRefusedPhotoUploadRemovesOnlyItsEntry()
{
    connectChat();
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    m_picker->answers = {writePhotos(3)};
    attachments.showAttachmentPicker();
    attachments.chooseAttachment(ChatAttachmentsState::images);
    QTRY_COMPARE(attachments.pendingAttachments().size(), 3);

    // The first upload is held, so the refusal waits for the second.
    holdNextUpload();
    // The task is started but not awaited, so the test can act while the first upload is held.
    QCoro::Task<> sending = attachments.sendPendingImages(QString());
    QTRY_COMPARE(m_fx.server.requests(uploadPath).size(), 1);
    // This answer is set only once the first upload is held, so it applies to the second upload.
    m_fx.server.setNextAnswer({.method = QStringLiteral("POST"),
                               .path = uploadPath,
                               .status = 500,
                               .raw = QStringLiteral("Speicher voll\n<html>Stack trace</html>")});
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QCoro::waitFor(std::move(sending));

    // The second upload's failure does not stop the third from going up.
    QCOMPARE(m_fx.server.requests(uploadPath).size(), 3);
    // Only the first line of the error body appears after the status: "Speicher voll\n<html>…"
    // becomes "Server 500: Speicher voll".
    QCOMPARE(m_snackBars->text(), QStringLiteral("Bild-Upload fehlgeschlagen: Server 500: Speicher voll"));
    QVERIFY(m_snackBars->error());
    QTRY_COMPARE(mediaSends().size(), 2);
    QStringList shown;
    for (const ChatMessage &message : page->timeline()->messages()) {
        if (message.type == MessageType::image)
            shown.append(message.id);
    }
    const QJsonArray sends = mediaSends();
    const auto localIdOf = [&sends](qsizetype i) {
        return sends.at(i).toObject().value(QStringLiteral("localId")).toString();
    };
    // Newest first: the third photo above the first.
    QCOMPARE(shown, (QStringList{localIdOf(1), localIdOf(0)}));
    // Only the two uploaded photos still wait for their echoes.
    QCOMPARE(page->timeline()->optimisticIds().size(), 2);
    QVERIFY(!attachments.busy());
}

void TestChatAttachments::aPickedFileGoesUpAsTheSheetsKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    // Empty: nothing announced and no failure shown.
    QTest::addColumn<QString>("sentType");
    QTest::addColumn<QString>("snack");

    // An empty file name makes the picker answer with an empty list, as if the pick were
    // cancelled.
    QTest::newRow("a cancelled video pick")
        << QStringLiteral("video") << QString() << 200 << QString() << QString();
    // Status 200 leaves the server's normal upload answer in place.
    QTest::newRow("a PNG picked as a file") << QStringLiteral("file") << QStringLiteral("flyer.png") << 200
                                            << QStringLiteral("file") << QString();
    QTest::newRow("an audio file") << QStringLiteral("audio") << QStringLiteral("song.mp3") << 200
                                   << QStringLiteral("audio") << QString();
    QTest::newRow("a failed video upload")
        << QStringLiteral("video") << QStringLiteral("clip.mp4") << 503 << QString()
        << QStringLiteral("Upload fehlgeschlagen: Server 503: weg");
}

void TestChatAttachments::aPickedFileGoesUpAsTheSheetsKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QString, sentType);
    QFETCH(QString, snack);

    connectChat();
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    QString path;
    if (!file.isEmpty()) {
        path = m_dir.filePath(file);
        // A PNG is written as a real image; any other file gets plain bytes.
        if (file.endsWith(QLatin1StringView(".png")))
            QVERIFY(QImage(QSize(8, 8), QImage::Format_RGB32).save(path));
        else {
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::WriteOnly));
            raw.write("media bytes");
        }
    }
    m_picker->answers = {path.isEmpty() ? QStringList() : QStringList{path}};
    // Only a failing row scripts the server's next upload answer, with the body "weg".
    if (status != 200)
        m_fx.server.setNextAnswer({.method = QStringLiteral("POST"),
                                   .path = uploadPath,
                                   .status = status,
                                   .raw = QStringLiteral("weg")});
    QSignalSpy busy(&attachments, &ChatAttachmentsState::busyChanged);
    QSignalSpy inserted(page->timeline(), &ChatTimeline::messageInserted);
    // The kind string from the row is passed through as the sheet's choice.
    QCoro::waitFor(attachments.uploadAndSend(kind));

    QVERIFY(!attachments.busy());
    QCOMPARE(m_snackBars->text(), snack);
    if (sentType.isEmpty()) {
        QVERIFY(page->timeline()->optimisticIds().isEmpty());
        QVERIFY(std::none_of(page->timeline()->messages().cbegin(), page->timeline()->messages().cend(),
                             [&kind](const ChatMessage &message) { return message.type == kind; }));
        QVERIFY(mediaSends().isEmpty());
        // An entry was shown during the upload only when something was picked.
        QCOMPARE(inserted.size(), path.isEmpty() ? 0 : 1);
        // Busy switches on and then off, so two changes are seen, but only when a file was picked.
        QCOMPARE(busy.size(), path.isEmpty() ? 0 : 2);
        return;
    }
    QTRY_COMPARE(mediaSends().size(), 1);
    const QJsonObject sent = mediaSends().first().toObject();
    QCOMPARE(sent.value(QStringLiteral("type")).toString(), sentType);
    // A picked file is announced with an empty body.
    QVERIFY(sent.value(QStringLiteral("body")).toString().isEmpty());
    const std::optional<ChatMessage> entry =
        page->timeline()->shownMessage(sent.value(QStringLiteral("localId")).toString());
    QVERIFY(entry);
    QCOMPARE(entry->type, sentType);
    // The shown entry carries the same address that was announced.
    QCOMPARE(entry->mediaUrl, sent.value(QStringLiteral("mediaUrl")).toString());
}

void TestChatAttachments::withoutConnectionTheEntryGoesAndNothingIsEmitted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("snack");

    // The image row fails with the photo-upload text, while file and voice share the general
    // upload text.
    QTest::newRow("photo") << QStringLiteral("image")
                           << QStringLiteral("Bild-Upload fehlgeschlagen: Keine Verbindung zum Chat-Server");
    QTest::newRow("file") << QStringLiteral("file")
                          << QStringLiteral("Upload fehlgeschlagen: Keine Verbindung zum Chat-Server");
    QTest::newRow("voice") << QStringLiteral("voice")
                           << QStringLiteral("Upload fehlgeschlagen: Keine Verbindung zum Chat-Server");
}

void TestChatAttachments::withoutConnectionTheEntryGoesAndNothingIsEmitted()
{
    QFETCH(QString, kind);
    QFETCH(QString, snack);

    // Signed in, so uploads carry the token, but the socket never connects.
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    QSignalSpy inserted(page->timeline(), &ChatTimeline::messageInserted);
    if (kind == MessageType::image) {
        // The camera answers with a freshly written photo, so the tray gets one real file.
        m_cameraAnswers = {writePhotos(1).first()};
        attachments.addCameraPhotoInline();
        QTRY_COMPARE(attachments.pendingAttachments().size(), 1);
        QCoro::waitFor(attachments.sendPendingImages(QStringLiteral("Hallo")));
    } else if (kind == MessageType::file) {
        m_picker->answers = {writePhotos(1)};
        QCoro::waitFor(attachments.uploadAndSend(kind));
    } else {
        // A recording with one reported level is stopped, which starts its upload.
        QCoro::waitFor(attachments.startRecordingTask());
        recording()->report({-30});
        QCoro::waitFor(attachments.stopRecordingTask());
    }

    // The upload itself still happens; it is the announcement that fails without a connection.
    QCOMPARE(m_fx.server.requests(uploadPath).size(), 1);
    // The entry is inserted once and then removed again.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(m_snackBars->text(), snack);
    QVERIFY(m_snackBars->error());
    QVERIFY(page->timeline()->optimisticIds().isEmpty());
    QVERIFY(std::none_of(page->timeline()->messages().cbegin(), page->timeline()->messages().cend(),
                         [&kind](const ChatMessage &message) { return message.type == kind; }));
    QVERIFY(!attachments.busy());
    QVERIFY(m_sockets->events(QStringLiteral("message:send")).isEmpty());
}

void TestChatAttachments::theSheetAndTheCameraWaitWhileBusy()
{
    connectChat();
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();

    // Dismissed, the sheet does nothing.
    attachments.showAttachmentPicker();
    QVERIFY(attachments.sheetOpen());
    attachments.closeAttachmentSheet();
    QVERIFY(!attachments.sheetOpen());
    // Any queued pick or camera opening gets to run before the check that none happened.
    QCoreApplication::processEvents();
    QVERIFY(m_picker->requests.isEmpty());
    QCOMPARE(m_cameraOpenings, 0);

    m_picker->answers = {writePhotos(1)};
    // Holding the upload keeps the state busy for the following steps.
    holdNextUpload();
    QCoro::Task<> sending = attachments.uploadAndSend(QStringLiteral("file"));
    QTRY_VERIFY(attachments.busy());
    // While busy, the sheet refuses to open.
    attachments.showAttachmentPicker();
    QVERIFY(!attachments.sheetOpen());
    // The camera answer is set only after this call, and the count of openings stays 0, so the
    // inline button did nothing while busy.
    attachments.addCameraPhotoInline();
    m_cameraAnswers = {QStringLiteral("/p/a.jpg")};
    // Both calls return without uploading while busy, so the request count stays at one.
    QCoro::waitFor(attachments.uploadAndSend(QStringLiteral("video")));
    QCoro::waitFor(attachments.sendPendingImages(QString()));
    QTRY_COMPARE(m_fx.server.requests(uploadPath).size(), 1);
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QCoro::waitFor(std::move(sending));

    QCOMPARE(m_cameraOpenings, 0);
    // Only the first file upload asked the picker.
    QCOMPARE(m_picker->requests.size(), 1);
    QCOMPARE(m_fx.server.requests(uploadPath).size(), 1);
    QVERIFY(!attachments.busy());
    // Once idle, the sheet opens again.
    attachments.showAttachmentPicker();
    QVERIFY(attachments.sheetOpen());
}

void TestChatAttachments::aVoiceMessageCarriesItsLevels_data()
{
    QTest::addColumn<QList<double>>("dbfs");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("numbers");

    // Levels map linearly from -60 to 0 dBFS onto 0 to 1: -60 gives 0.0, -30 gives 0.5 and 0 gives
    // 1.0.
    QTest::newRow("silence, half, full")
        << QList<double>{-60, -30, 0} << QStringLiteral("[0.0,0.5,1.0]") << 3;
    // Values outside that range are clamped: -90 becomes 0.0 and 6 becomes 1.0.
    QTest::newRow("beyond the range") << QList<double>{-90, 6} << QStringLiteral("[0.0,1.0]") << 2;
    QTest::newRow("stopped at once") << QList<double>{} << QStringLiteral("[]") << 0;
    QList<double> long35s;
    for (int i = 0; i < 350; ++i)
        long35s.append(-30);
    // An empty expected body means only the count is checked: 350 reports are sent as 100 numbers.
    QTest::newRow("350 reports") << long35s << QString() << 100;
}

void TestChatAttachments::aVoiceMessageCarriesItsLevels()
{
    QFETCH(QList<double>, dbfs);
    QFETCH(QString, body);
    QFETCH(int, numbers);

    connectChat();
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    QCoro::waitFor(attachments.startRecordingTask());
    QVERIFY(attachments.recording());
    FakeAudioRecording *recorder = recording();
    QVERIFY(recorder && recorder->running());
    // The recording is started with a bit rate of 64000.
    QCOMPARE(recorder->options->bitRate, 64000);
    // The program's own folder, never the shared temporary one.
    QVERIFY(recorder->startedPath.startsWith(m_uploads->workFolder().path() + QLatin1Char('/')));
    QVERIFY(QFileInfo(recorder->startedPath).fileName().startsWith(QLatin1StringView("voice_")));
    recorder->report(dbfs);
    // Each reported level adds one entry.
    QCOMPARE(attachments.recordLevels().size(), dbfs.size());

    // The upload is held, so the state between stopping and announcing can be inspected.
    holdNextUpload();
    QSignalSpy inserted(page->timeline(), &ChatTimeline::messageInserted);
    QCoro::Task<> stopping = attachments.stopRecordingTask();
    // Wait until the held upload reaches the server.
    QTRY_COMPARE(m_fx.server.requests(uploadPath).size(), 1);
    // Shown only once it is uploaded.
    QVERIFY(!attachments.recording());
    QVERIFY(attachments.recordLevels().isEmpty());
    QVERIFY(attachments.busy());
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QCoro::waitFor(std::move(stopping));

    QCOMPARE(inserted.size(), 1);
    QVERIFY(!attachments.busy());
    QTRY_COMPARE(mediaSends().size(), 1);
    const QJsonObject sent = mediaSends().first().toObject();
    QCOMPARE(sent.value(QStringLiteral("type")).toString(), QStringLiteral("voice"));
    const QString sentBody = sent.value(QStringLiteral("body")).toString();
    if (!body.isEmpty())
        QCOMPARE(sentBody, body);
    // The count holds even when the exact body is not compared, as with 350 reports giving 100.
    QCOMPARE(numbersIn(sentBody), numbers);
    const std::optional<ChatMessage> entry =
        page->timeline()->shownMessage(sent.value(QStringLiteral("localId")).toString());
    QVERIFY(entry);
    QCOMPARE(entry->body, sentBody);
    QVERIFY(!sent.contains(QStringLiteral("replyToId")));
    // The recording and the upload's copy are gone.
    QTRY_VERIFY(!QFileInfo::exists(recorder->startedPath));
    QTRY_COMPARE(workFiles(), QStringList());
}

void TestChatAttachments::theElapsedTimeCountsPastNinetyNineMinutes()
{
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    QCoro::waitFor(attachments.startRecordingTask());
    QCOMPARE(attachments.elapsedText(), QStringLiteral("00:00"));
    // The recording's one-second ticker is the most recently created manual timer.
    ManualTimer *second = m_services->timers.last();
    QVERIFY(second && second->isActive());
    QCOMPARE(second->interval(), std::chrono::milliseconds(1000));
    for (int i = 0; i < 5; ++i)
        second->advance(std::chrono::seconds(1));
    QCOMPARE(attachments.recordSeconds(), 5);
    QCOMPARE(attachments.elapsedText(), QStringLiteral("00:05"));
    // Counting on to 6000 seconds, which is 100 minutes, widens the minutes field to three digits.
    for (int i = 5; i < 6000; ++i)
        second->advance(std::chrono::seconds(1));
    QCOMPARE(attachments.elapsedText(), QStringLiteral("100:00"));
    // Recording goes on; no length limit ended it.
    QVERIFY(attachments.recording());
}

void TestChatAttachments::aRecordingThatCannotStartLeavesTheComposer_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QString>("snack");

    // A refused microphone shows a message, while a recorder that fails to start shows none.
    QTest::newRow("no microphone") << false << QStringLiteral("Mikrofon-Berechtigung fehlt");
    QTest::newRow("the recorder does not start") << true << QString();
}

void TestChatAttachments::aRecordingThatCannotStartLeavesTheComposer()
{
    QFETCH(bool, permitted);
    QFETCH(QString, snack);

    // In both rows the recorder fails to start; only the permission differs.
    m_recorder->script = {.permitted = permitted, .starts = false};
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    QSignalSpy recordingChanged(&attachments, &ChatAttachmentsState::recordingChanged);
    QCoro::waitFor(attachments.startRecordingTask());

    QVERIFY(!attachments.recording());
    // recordingChanged is never emitted, so the composer never leaves its normal state.
    QCOMPARE(recordingChanged.size(), 0);
    QCOMPARE(m_snackBars->text(), snack);
    // A message shown here is not styled as an error.
    QVERIFY(!m_snackBars->error());
    QTRY_COMPARE(workFiles(), QStringList());
}

void TestChatAttachments::aDiscardedRecordingLeavesNoFile()
{
    // Snapshot of voice_ files in the shared temporary folder, compared at the end to show that
    // nothing was written there.
    const QStringList sharedBefore = QDir::temp().entryList({QStringLiteral("voice_*")}, QDir::Files);
    connectChat();
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    QCoro::waitFor(attachments.startRecordingTask());
    FakeAudioRecording *recorder = recording();
    recorder->report({-10, -20});
    // The fake writes the file at its start path, so there is a file for the discard to remove.
    QVERIFY(QFileInfo::exists(recorder->startedPath));

    QCoro::waitFor(attachments.cancelRecordingTask());

    // The recorder was told to cancel exactly once.
    QCOMPARE(recorder->cancels, 1);
    QVERIFY(!attachments.recording());
    QVERIFY(attachments.recordLevels().isEmpty());
    // Discarding also resets the elapsed seconds.
    QCOMPARE(attachments.recordSeconds(), 0);
    QTRY_COMPARE(workFiles(), QStringList());
    QVERIFY(m_fx.server.requests(uploadPath).isEmpty());
    QVERIFY(mediaSends().isEmpty());
    QCOMPARE(QDir::temp().entryList({QStringLiteral("voice_*")}, QDir::Files), sharedBefore);
}

void TestChatAttachments::closingDiscardsTheRecordingAndAnnouncesNoUpload()
{
    connectChat();
    auto page = openPage();
    ChatAttachmentsState &attachments = *page->attachments();
    QCoro::waitFor(attachments.startRecordingTask());
    const QString recorded = recording()->startedPath;
    // Closing the page disposes of the recorder once and deletes the file it was writing.
    page->close();
    QCOMPARE(m_recorder->disposals, 1);
    QVERIFY(!QFileInfo::exists(recorded));
    QTRY_COMPARE(workFiles(), QStringList());

    // A photo whose upload ends after the page closed is not announced.
    auto second = openPage();
    m_picker->answers = {writePhotos(2)};
    second->attachments()->showAttachmentPicker();
    second->attachments()->chooseAttachment(ChatAttachmentsState::images);
    QTRY_COMPARE(second->attachments()->pendingAttachments().size(), 2);
    holdNextUpload();
    // Two photos are sent, with the first upload held.
    QCoro::Task<> sending = second->attachments()->sendPendingImages(QString());
    QTRY_COMPARE(m_fx.server.requests(uploadPath).size(), 1);
    // The page closes while the first upload is still held.
    second->close();
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QCoro::waitFor(std::move(sending));
    // The second photo never went up after the page closed.
    QCOMPARE(m_fx.server.requests(uploadPath).size(), 1);
    QVERIFY(mediaSends().isEmpty());
}

// Creates the application and runs every private slot, with the data rows, in declaration order.
QTEST_MAIN(TestChatAttachments)
#include "tst_chat_attachments.moc"
