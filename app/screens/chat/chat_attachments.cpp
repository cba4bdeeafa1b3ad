/*
 * Handles a chat's attachments and voice messages. A tray of pending photo paths is filled from
 * the camera or gallery and sent by sendPendingImages. Single video, audio or file uploads go
 * through the upload service's pickers, and voice recording shows a level meter and a second
 * counter. Each send shows a local entry in the conversation, uploads it, fills the entry in
 * completeEntry (copying the file into the media cache), then announces it through the chat
 * service, withdrawing the entry if that fails. m_busy keeps to one send at a time, and
 * m_recorderTurn keeps recorder calls from overlapping while one is awaited.
 */
#include "screens/chat/chat_attachments.h"

#include "models/chat_message.h"
#include "navigation/snack_bar_host.h"
#include "platform/audio_recorder.h"
#include "services/chat/chat_service.h"
#include "services/media/media_file_cache_service.h"
#include "services/media/media_work_folder.h"
#include "utils/one_shot_timer.h"
#include "utils/recording_elapsed.h"
#include "utils/voice_waveform_body.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QtConcurrentRun>

#include <algorithm>

namespace {

const QString photoUploadFailed = QStringLiteral("Bild-Upload fehlgeschlagen: ");
const QString uploadFailed = QStringLiteral("Upload fehlgeschlagen: ");
const QString noConnection = QStringLiteral("Keine Verbindung zum Chat-Server");
const QString microphoneMissing = QStringLiteral("Mikrofon-Berechtigung fehlt");
const QString recordingUnreadable = QStringLiteral("Aufnahme konnte nicht gelesen werden");
// The counter's timer is one-shot and re-armed on each timeout with this tick.
constexpr std::chrono::seconds recordTick{1};

// Gives none when the file cannot be opened; an empty file gives an empty array, not none.
std::optional<QByteArray> readRecording(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Deletes a recording's file and frees its name in the work folder; the recorder may have
// finished it elsewhere than where it was reserved.
void releaseFile(const QPointer<MediaUploadService> &uploads, const QString &reserved,
                 const QString &recorded = {})
{
    // Without the upload service nothing is released. When both names are the same it is released
    // once.
    if (!uploads)
        return;
    if (!reserved.isEmpty())
        uploads->workFolder().release(reserved);
    if (!recorded.isEmpty() && recorded != reserved)
        uploads->workFolder().release(recorded);
}

} // namespace

// Without a platform recorder m_recorder stays null. canEndRecording is then false, and starting a
// recording shows the missing-microphone message.
ChatAttachmentsState::ChatAttachmentsState(Conversation conversation, Dependencies dependencies,
                                           QObject *parent)
    : QObject(parent), m_conversation(std::move(conversation)), m_deps(std::move(dependencies))
{
    if (m_deps.services.recorder)
        m_recorder = m_deps.services.recorder->createRecording();
}

ChatAttachmentsState::~ChatAttachmentsState()
{
    close();
}

bool ChatAttachmentsState::open() const
{
    // False when no isOpen callback was given; otherwise its answer.
    return m_conversation.isOpen && m_conversation.isOpen();
}

QString ChatAttachmentsState::trayCountText() const
{
    // Counts all pending photos, not only the cells shown.
    return QStringLiteral("%1 Fotos").arg(m_pendingAttachments.size());
}

QList<QUrl> ChatAttachmentsState::trayCells() const
{
    QList<QUrl> cells;
    // The first min(size, trayCellCount) paths, as file URLs.
    for (const QString &path :
         m_pendingAttachments.first(std::min(m_pendingAttachments.size(), trayCellCount)))
        cells.append(QUrl::fromLocalFile(path));
    return cells;
}

QString ChatAttachmentsState::trayMoreText() const
{
    // For example, with two more photos pending than trayCellCount this gives "+2"; otherwise it
    // is empty.
    const qsizetype more = m_pendingAttachments.size() - trayCellCount;
    return more > 0 ? QStringLiteral("+%1").arg(more) : QString();
}

QString ChatAttachmentsState::elapsedText() const
{
    return recordingElapsedText(m_recordSeconds);
}

void ChatAttachmentsState::showAttachmentPicker()
{
    // The sheet does not open while a send runs or when it is already open.
    if (m_busy || m_sheetOpen)
        return;
    m_sheetOpen = true;
    emit sheetOpenChanged();
}

void ChatAttachmentsState::closeAttachmentSheet()
{
    if (!m_sheetOpen)
        return;
    m_sheetOpen = false;
    emit sheetOpenChanged();
}

void ChatAttachmentsState::chooseAttachment(const QString &result)
{
    // A choice counts only while the sheet is open, so a repeated delivery does nothing. The sheet
    // closes even when the conversation is not open.
    if (!m_sheetOpen)
        return;
    closeAttachmentSheet();
    if (!open())
        return;
    // Camera and gallery add to the tray, while video, audio and file upload and send at once.
    // Other results do nothing, and the tasks are not awaited.
    if (result == camera)
        addCapturedPhoto();
    else if (result == images)
        addGalleryPhotos();
    else if (result == MessageType::video || result == MessageType::audio || result == MessageType::file)
        uploadAndSend(result);
}

void ChatAttachmentsState::addCameraPhotoInline()
{
    // Skips the sheet check but still waits for a running send to end.
    if (!m_busy)
        addCapturedPhoto();
}

QCoro::Task<> ChatAttachmentsState::addCapturedPhoto()
{
    if (!m_deps.services.capturePhoto)
        co_return;
    QPointer<ChatAttachmentsState> self(this);
    const QCoro::Task<std::optional<QString>> capturing = m_deps.services.capturePhoto();
    const std::optional<QString> path = co_await capturing;
    // A cancelled capture (none) adds nothing, and neither does a page that closed while the
    // camera was open.
    if (self && path && open())
        addToTray({*path});
}

QCoro::Task<> ChatAttachmentsState::addGalleryPhotos()
{
    QPointer<MediaUploadService> uploads = m_deps.services.uploads;
    if (!uploads)
        co_return;
    QPointer<ChatAttachmentsState> self(this);
    const QStringList paths = co_await uploads->pickImagesFromGallery();
    if (self && !paths.isEmpty() && open())
        addToTray(paths);
}

void ChatAttachmentsState::addToTray(const QStringList &paths)
{
    const qsizetype before = m_pendingAttachments.size();
    for (const QString &path : paths) {
        // Empty and duplicate paths are skipped; trayChanged is emitted only when something was
        // added.
        if (!path.isEmpty() && !m_pendingAttachments.contains(path))
            m_pendingAttachments.append(path);
    }
    if (m_pendingAttachments.size() != before)
        emit trayChanged();
}

void ChatAttachmentsState::removeAttachment(int index)
{
    // An index out of range is ignored.
    if (index < 0 || index >= m_pendingAttachments.size())
        return;
    m_pendingAttachments.removeAt(index);
    emit trayChanged();
}

void ChatAttachmentsState::clearAttachments()
{
    if (m_pendingAttachments.isEmpty())
        return;
    m_pendingAttachments.clear();
    emit trayChanged();
}

QCoro::Task<> ChatAttachmentsState::sendPendingImages(QString caption)
{
    QPointer<MediaUploadService> uploads = m_deps.services.uploads;
    if (m_busy || m_pendingAttachments.isEmpty() || !uploads)
        co_return;
    QPointer<ChatAttachmentsState> self(this);
    // Snapshots and then clears the tray before uploading, so photos added while sending wait for
    // the next send.
    const QStringList photos = m_pendingAttachments;
    emit photoSendStarted();
    clearAttachments();
    setBusy(true);
    // Uploads one photo at a time. The caption goes only with the first photo: for three photos
    // with "Hi", the first gets "Hi" and the others an empty body.
    for (qsizetype i = 0; i < photos.size(); ++i) {
        if (!open())
            co_return;
        if (!uploads)
            break;
        const QString path = photos.at(i);
        const QString body = i == 0 ? caption : QString();
        ChatMessage entry = m_conversation.newOwnMessage(MessageType::image, body);
        entry.localPath = path;
        const QString localId = entry.id;
        // Shown before the upload; localId ties the later fill-in or withdrawal to this entry.
        m_conversation.showSent(entry);

        const MediaUploadService::Upload upload = co_await uploads->uploadImageAtPath(path);
        if (!self || !open())
            co_return;
        // A failed upload withdraws only its own entry, reports the error, and goes on with the
        // next photo.
        if (!upload.ok()) {
            m_conversation.withdraw(localId);
            showError(photoUploadFailed, upload.error());
            continue;
        }
        const bool stillOpen = co_await completeEntry(localId, upload.value());
        if (!self || !stillOpen)
            co_return;
        const std::optional<QString> announcedBody =
            i == 0 && !caption.isEmpty() ? std::optional<QString>(caption) : std::nullopt;
        // When sendMediaMessage returns false, the entry is withdrawn and noConnection is shown.
        if (!announce(localId, upload.value(), MessageType::image, announcedBody)) {
            m_conversation.withdraw(localId);
            showError(photoUploadFailed, noConnection);
        }
    }
    setBusy(false);
}

QCoro::Task<> ChatAttachmentsState::uploadAndSend(QString kind)
{
    using Pick =
        QCoro::Task<MediaUploadService::PickedUpload> (MediaUploadService::*)(MediaUploadService::FilePicked);
    QPointer<MediaUploadService> uploads = m_deps.services.uploads;
    if (m_busy || !uploads)
        co_return;
    // Picks the picker as a member pointer; every kind other than video or audio uses the file
    // picker.
    const Pick pick = kind == MessageType::video   ? &MediaUploadService::pickAndUploadVideo
                      : kind == MessageType::audio ? &MediaUploadService::pickAndUploadAudio
                                                   : &MediaUploadService::pickAndUploadFile;
    QPointer<ChatAttachmentsState> self(this);
    std::optional<QString> localId;
    // Runs once the user has chosen a file, before the upload. It shows the entry and sets busy,
    // so a cancelled pick shows nothing. localId is captured by reference and lives in the
    // coroutine frame.
    const MediaUploadService::FilePicked picked = [self, kind, &localId](const QString &path) {
        if (!self || !self->open())
            return;
        ChatMessage entry = self->m_conversation.newOwnMessage(kind, QString());
        entry.localPath = path;
        localId = entry.id;
        self->m_conversation.showSent(entry);
        self->setBusy(true);
    };
    const MediaUploadService::PickedUpload upload = co_await (uploads->*pick)(picked);
    if (!self || !open())
        co_return;
    // An error withdraws and reports. An empty value, for no file picked, only withdraws any
    // entry. A value completes and announces, but only when the callback made an entry.
    if (!upload.ok()) {
        if (localId)
            m_conversation.withdraw(*localId);
        showError(uploadFailed, upload.error());
    } else if (!upload.value()) {
        if (localId)
            m_conversation.withdraw(*localId);
    } else if (localId) {
        const UploadResult result = *upload.value();
        const bool stillOpen = co_await completeEntry(*localId, result);
        if (!self || !stillOpen)
            co_return;
        if (!announce(*localId, result, kind, std::nullopt)) {
            m_conversation.withdraw(*localId);
            showError(uploadFailed, noConnection);
        }
    }
    // Also clears busy after a pick that made no entry.
    setBusy(false);
}

QCoro::Task<bool> ChatAttachmentsState::completeEntry(QString localId, UploadResult result)
{
    QPointer<ChatAttachmentsState> self(this);
    // A missing entry returns true, so the caller still announces the upload.
    std::optional<ChatMessage> entry = m_conversation.shownMessage(localId);
    if (!entry)
        co_return true;
    std::optional<QString> cached;
    // The cache copy is keyed by the upload's URL and is made only for an entry with a local path
    // when a media cache exists.
    if (entry->localPath && !entry->localPath->isEmpty() && m_deps.media)
        cached = co_await m_deps.media->storeFromLocalFile(result.url, *entry->localPath);
    // False only when the page closed during the copy; the caller then stops.
    if (!self || !open())
        co_return false;
    // The list may have changed while the copy was made.
    entry = m_conversation.shownMessage(localId);
    if (!entry)
        co_return true;
    entry->mediaUrl = result.url;
    entry->fileName = result.fileName.value_or(QString());
    entry->fileSize = result.fileSize;
    entry->mediaWidth = result.mediaWidth;
    entry->mediaHeight = result.mediaHeight;
    entry->mediaPreviewBase64 = result.mediaPreviewBase64;
    // The cached path replaces the local one and is opened in m_openMedia, which close() closes
    // again.
    if (cached) {
        entry->localPath = cached;
        m_openMedia.open(*cached);
    }
    m_conversation.replaceShown(*entry);
    co_return true;
}

bool ChatAttachmentsState::announce(const QString &localId, const UploadResult &result, const QString &type,
                                    const std::optional<QString> &body)
{
    // Returns the chat service's answer unchanged; callers withdraw the entry on false.
    return m_deps.chat.sendMediaMessage({.chatId = m_conversation.chatId,
                                         .fileName = result.fileName,
                                         .fileSize = result.fileSize,
                                         .localId = localId,
                                         .mediaUrl = result.url,
                                         .type = type,
                                         .body = body,
                                         .mediaWidth = result.mediaWidth,
                                         .mediaHeight = result.mediaHeight,
                                         .mediaPreviewBase64 = result.mediaPreviewBase64});
}

void ChatAttachmentsState::setBusy(bool busy)
{
    // Emits only on a change.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ChatAttachmentsState::showError(const QString &prefix, const QString &error)
{
    if (!m_deps.services.snackBars)
        return;
    // A server's error page would fill the window.
    const QString firstLine = error.section(QLatin1Char('\n'), 0, 0).trimmed().left(errorTextLimit);
    m_deps.services.snackBars->show(prefix + firstLine, SnackBarHost::Kind::Error);
}

void ChatAttachmentsState::startRecording()
{
    startRecordingTask();
}

void ChatAttachmentsState::stopRecording()
{
    stopRecordingTask();
}

void ChatAttachmentsState::cancelRecording()
{
    cancelRecordingTask();
}

QCoro::Task<> ChatAttachmentsState::startRecordingTask()
{
    // Refuses while recording, while a recorder call is awaited, or when the conversation is
    // closed.
    if (m_recording || m_recorderTurn || !open())
        co_return;
    QPointer<ChatAttachmentsState> self(this);
    QPointer<AudioRecording> recorder = m_recorder.get();
    QPointer<MediaUploadService> uploads = m_deps.services.uploads;
    bool permitted = false;
    // Holds the recorder's turn across the permission await, so stop, cancel or a second start
    // cannot run meanwhile.
    m_recorderTurn = true;
    if (recorder)
        permitted = co_await recorder->hasPermission();
    if (!self)
        co_return;
    m_recorderTurn = false;
    if (!permitted) {
        if (open() && m_deps.services.snackBars)
            m_deps.services.snackBars->show(microphoneMissing);
        co_return;
    }
    if (!uploads || !open())
        co_return;
    m_recorderTurn = true;
    // The recording stays in the program's own folder, not in the shared temporary one.
    const QString stem = QStringLiteral("voice_%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString path = co_await uploads->workFolder().reserve(stem, QStringLiteral("m4a"));
    bool started = false;
    if (self && !path.isEmpty() && recorder && open()) {
        const RecordingOptions options;
        started = co_await recorder->start(options, path);
    }
    // Any failure releases the reservation; the turn is returned only while the object still
    // exists.
    if (!self || !started || !recorder || !open()) {
        // A recorder that cannot start leaves the composer as it was, without a message.
        releaseFile(uploads, path);
        if (self)
            m_recorderTurn = false;
        co_return;
    }
    m_recorderTurn = false;
    m_recordingPath = path;
    m_recordLevels.clear();
    m_recordSeconds = 0;
    emit recordLevelsChanged();
    emit recordSecondsChanged();
    // Maps the level linearly so that silenceDbfs gives 0 and 0 dBFS gives 1, clamped. For
    // example, with silenceDbfs at -60, -30 dBFS gives 0.5.
    m_levelSubscription = connect(recorder, &AudioRecording::levelMeasured, this, [this](double dbfs) {
        if (!open())
            return;
        m_recordLevels.append(std::clamp((dbfs - silenceDbfs) / -silenceDbfs, 0.0, 1.0));
        emit recordLevelsChanged();
    });
    // The one-shot timer is re-armed on each tick to count seconds; endLevelReports destroys it,
    // which stops the count.
    m_recordTimer = m_deps.makeTimer();
    connect(m_recordTimer.get(), &OneShotTimer::timeout, this, [this] {
        if (!open())
            return;
        ++m_recordSeconds;
        emit recordSecondsChanged();
        m_recordTimer->start(recordTick);
    });
    m_recordTimer->start(recordTick);
    m_recording = true;
    emit recordingChanged();
}

QCoro::Task<> ChatAttachmentsState::stopRecordingTask()
{
    // Needs a running recording, no awaited recorder call, and a recorder.
    if (!canEndRecording())
        co_return;
    QPointer<ChatAttachmentsState> self(this);
    QPointer<MediaUploadService> uploads = m_deps.services.uploads;
    const QString reserved = beginEndingRecording();
    // The recorder reports where it finished the file, which may differ from the reserved path;
    // both are released later.
    const std::optional<QString> path = co_await m_recorder->stop();
    const QString recorded = path.value_or(QString());
    // A closed page or no file releases both names; the state is reset only while still open.
    if (!self || !open() || recorded.isEmpty()) {
        releaseFile(uploads, reserved, recorded);
        if (self) {
            m_recorderTurn = false;
            if (open())
                resetRecordingState();
        }
        co_return;
    }
    m_recorderTurn = false;
    // The waveform is built before resetRecordingState clears the levels.
    const QString body = voiceWaveformBody(m_recordLevels);
    resetRecordingState();
    setBusy(true);
    QFuture<std::optional<QByteArray>> reading =
        QtConcurrent::run([recorded] { return readRecording(recorded); });
    const std::optional<QByteArray> bytes = co_await reading;
    MediaUploadService::Upload upload = MediaUploadService::Upload::failure(recordingUnreadable);
    if (bytes && uploads)
        upload = co_await uploads->uploadRawVoice(*bytes);
    // Once its upload has ended, either way, the recording goes.
    releaseFile(uploads, reserved, recorded);
    if (!self || !open())
        co_return;
    if (!upload.ok()) {
        showError(uploadFailed, upload.error());
    } else {
        const UploadResult &result = upload.value();
        // Unlike photos, the voice entry is shown only after the upload succeeded, and the
        // waveform text is its announced body.
        ChatMessage entry = m_conversation.newOwnMessage(MessageType::voice, body);
        entry.mediaUrl = result.url;
        entry.fileName = result.fileName.value_or(QString());
        entry.fileSize = result.fileSize;
        m_conversation.showSent(entry);
        if (!announce(entry.id, result, MessageType::voice, body)) {
            m_conversation.withdraw(entry.id);
            showError(uploadFailed, noConnection);
        }
    }
    setBusy(false);
}

QCoro::Task<> ChatAttachmentsState::cancelRecordingTask()
{
    if (!canEndRecording())
        co_return;
    QPointer<ChatAttachmentsState> self(this);
    QPointer<MediaUploadService> uploads = m_deps.services.uploads;
    const QString reserved = beginEndingRecording();
    co_await m_recorder->cancel();
    // cancel gives no path, so only the reserved name is released.
    releaseFile(uploads, reserved);
    if (!self)
        co_return;
    m_recorderTurn = false;
    if (open())
        resetRecordingState();
}

bool ChatAttachmentsState::canEndRecording() const
{
    return m_recording && !m_recorderTurn && m_recorder;
}

QString ChatAttachmentsState::beginEndingRecording()
{
    endLevelReports();
    m_recorderTurn = true;
    // Takes the path, so close() does not release it a second time.
    return std::exchange(m_recordingPath, QString());
}

void ChatAttachmentsState::endLevelReports()
{
    disconnect(m_levelSubscription);
    // Destroying the timer stops the second count.
    m_recordTimer.reset();
}

void ChatAttachmentsState::resetRecordingState()
{
    m_recording = false;
    m_recordLevels.clear();
    m_recordSeconds = 0;
    emit recordingChanged();
    emit recordLevelsChanged();
    emit recordSecondsChanged();
}

void ChatAttachmentsState::close()
{
    // Called by the destructor. It releases a reservation still held by a recording that was never
    // stopped or cancelled.
    endLevelReports();
    // Destroying the recorder ends a running recording unsent and discards it.
    m_recorder.reset();
    releaseFile(m_deps.services.uploads, std::exchange(m_recordingPath, QString()));
    m_openMedia.closeAll();
}
