/*
 * Uploads media to the app server. The four pick-and-upload entry points pick one file and shrink
 * it if it is an image. They then call the caller's callback and dispatch by kind: images get
 * metadata read and merged into the server's result, videos are transcoded first, and audio or any
 * other file is sent as it is. Raw voice bytes are written to the work folder one call at a time,
 * then go through the voice transcoding. Transcoded copies, shrunk images and recordings get their
 * names from the work folder, and each is released once uploaded or failed. Every coroutine holds
 * a QPointer to the service and checks it after each await, since the service may be destroyed
 * while a coroutine is suspended.
 */
#include "services/media/media_upload_service.h"

#include "api/app_server.h"
#include "models/image_meta.h"
#include "platform/platform_registry.h"
#include "platform/transcoder.h"
#include "services/media/media_types.h"
#include "services/media/media_work_folder.h"
#include "services/media/picked_image.h"
#include "utils/serial_turns.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtConcurrentRun>

namespace {

const QString notLoggedIn = QStringLiteral("Nicht eingeloggt (kein JWT)");
const QString voiceUploadFailed = QStringLiteral("Voice-Upload fehlgeschlagen");
// Only when the service itself went away while an upload was under way.
const QString uploadCancelled = QStringLiteral("Upload abgebrochen");

// FFmpeg reads "file:" paths literally: a name with a colon is never taken for a protocol,
// and an absolute path never for an option.
QString ffmpegPath(const QString &path)
{
    // absoluteFilePath also turns a relative path into an absolute one, so FFmpeg never sees a
    // leading '-'.
    return QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString timeStamp()
{
    // Milliseconds since the epoch, used as a name stem. Two transcodes in the same millisecond
    // get distinct names through the work folder's "-2" suffix.
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

// A successful Upload always becomes a PickedUpload holding a value, so "none" is left to
// cancelled picks.
MediaUploadService::PickedUpload picked(const MediaUploadService::Upload &upload)
{
    if (!upload.ok())
        return MediaUploadService::PickedUpload::failure(upload.error());
    return MediaUploadService::PickedUpload::success(upload.value());
}

// QSaveFile writes to a temporary file and renames it on commit, so a short write or a failed
// commit leaves no partial recording at `path`.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// m_dependencies is declared before m_workFolder, so it is already filled when m_workFolder reads
// workFolder from it. Both helpers are children of the service and die with it.
MediaUploadService::MediaUploadService(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies)),
      m_workFolder(new MediaWorkFolder(m_dependencies.workFolder, this)),
      m_rawVoiceTurns(new SerialTurns(this))
{}

MediaUploadService::~MediaUploadService() = default;

// The output height is the even input height capped at 720, and the width follows from the aspect
// ratio. 1920x1080 gives min(720, 1080) = 720 and trunc(720*16/9/2)*2 = 1280. 640x360 stays
// 640x360, so nothing is upscaled. "-y" keeps FFmpeg from prompting about an existing output.
QStringList MediaUploadService::videoTranscodeArguments(const QString &input, const QString &output)
{
    // The comma inside min() is escaped, or FFmpeg would split the filter graph there. Both sides
    // end even and the pixels are 4:2:0, which every phone's H.264 decoder plays.
    return {QStringLiteral("-i"),       ffmpegPath(input),
            QStringLiteral("-vf"),      QStringLiteral("scale=trunc(oh*a/2)*2:min(720\\,trunc(ih/2)*2)"),
            QStringLiteral("-c:v"),     QStringLiteral("libx264"),
            QStringLiteral("-crf"),     QStringLiteral("28"),
            QStringLiteral("-preset"),  QStringLiteral("veryfast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"),     QStringLiteral("aac"),
            QStringLiteral("-b:a"),     QStringLiteral("96k"),
            QStringLiteral("-y"),       ffmpegPath(output)};
}

// Audio only, re-encoded to AAC at 48 kbit/s. The container follows the output's suffix, chosen by
// the caller of transcode.
QStringList MediaUploadService::voiceTranscodeArguments(const QString &input, const QString &output)
{
    return {QStringLiteral("-i"),   ffmpegPath(input),     QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-b:a"), QStringLiteral("48k"), QStringLiteral("-y"),   ffmpegPath(output)};
}

// Returns none only when no picker is set, and logs the configured reason. An empty list means
// cancelled, or that the service died during the pick.
QCoro::Task<std::optional<QStringList>> MediaUploadService::pick(MediaPicker::Kind kind, bool multiple)
{
    QPointer<MediaUploadService> self(this);
    QPointer<MediaPicker> picker = m_dependencies.picker;
    if (!picker) {
        qDebug().noquote() << "[MediaUpload]" << m_dependencies.missingPickerError;
        co_return std::nullopt;
    }
    const QStringList paths = co_await picker->pick(kind, multiple);
    if (!self)
        co_return QStringList();
    co_return paths;
}

QCoro::Task<ApiResult<std::optional<QString>>> MediaUploadService::pickOne(MediaPicker::Kind kind)
{
    using Result = ApiResult<std::optional<QString>>;
    const std::optional<QStringList> paths = co_await pick(kind, false);
    // A missing picker is a failure. It carries the configured text, or the registry's generic
    // text when that is blank.
    if (!paths) {
        co_return Result::failure(
            m_dependencies.missingPickerError.isEmpty()
                ? PlatformRegistry::missingServiceError(QString::fromLatin1(MediaPicker::serviceName))
                : m_dependencies.missingPickerError);
    }
    // An empty list is a cancelled pick, a success holding none. Of several paths only the first
    // is used.
    if (paths->isEmpty())
        co_return Result::success(std::nullopt);
    co_return Result::success(paths->first());
}

// Never fails. Any problem, or the service going away, returns the original path, and the shrunk
// copy is returned only when fully written.
QCoro::Task<QString> MediaUploadService::applyPickerLimits(QString path)
{
    QPointer<MediaUploadService> self(this);
    // Each future is named, then awaited: g++ 12 destroys a lambda inside a co_await expression twice.
    QFuture<QByteArray> formatJob = QtConcurrent::run([path] { return PickedImage::formatToShrink(path); });
    const QByteArray format = co_await formatJob;
    // An empty format from formatToShrink keeps the original file untouched.
    if (!self || format.isEmpty())
        co_return path;
    const QFileInfo source(path);
    // completeBaseName keeps inner dots: "a.b.jpg" reserves "a.b.jpg" in the work folder, or
    // "a.b-2.jpg" when taken.
    const QString target = co_await m_workFolder->reserve(source.completeBaseName(), source.suffix());
    if (!self || target.isEmpty())
        co_return path;
    QFuture<bool> writtenJob =
        QtConcurrent::run([path, target, format] { return PickedImage::writeShrunk(path, target, format); });
    const bool written = co_await writtenJob;
    if (!self)
        co_return path;
    if (!written) {
        // Deletes whatever writeShrunk left and frees the name.
        co_await m_workFolder->release(target);
        co_return path;
    }
    co_return target;
}

QCoro::Task<MediaUploadService::PickedUpload> MediaUploadService::pickAndUploadImage(FilePicked onFilePicked)
{
    return pickAndUpload(MediaPicker::Kind::Image, std::move(onFilePicked));
}

QCoro::Task<MediaUploadService::PickedUpload> MediaUploadService::pickAndUploadVideo(FilePicked onFilePicked)
{
    return pickAndUpload(MediaPicker::Kind::Video, std::move(onFilePicked));
}

QCoro::Task<MediaUploadService::PickedUpload> MediaUploadService::pickAndUploadAudio(FilePicked onFilePicked)
{
    return pickAndUpload(MediaPicker::Kind::Audio, std::move(onFilePicked));
}

QCoro::Task<MediaUploadService::PickedUpload> MediaUploadService::pickAndUploadFile(FilePicked onFilePicked)
{
    return pickAndUpload(MediaPicker::Kind::AnyFile, std::move(onFilePicked));
}

QCoro::Task<MediaUploadService::PickedUpload> MediaUploadService::pickAndUpload(MediaPicker::Kind kind,
                                                                                FilePicked onFilePicked)
{
    QPointer<MediaUploadService> self(this);
    const ApiResult<std::optional<QString>> chosen = co_await pickOne(kind);
    // If the service died during the pick, the result looks like a cancel rather than a failure.
    if (!self)
        co_return PickedUpload::success(std::nullopt);
    if (!chosen.ok())
        co_return PickedUpload::failure(chosen.error());
    if (!chosen.value())
        co_return PickedUpload::success(std::nullopt);
    QString path = *chosen.value();
    // Only images are shrunk here. Videos are transcoded later, in uploadPicked.
    if (kind == MediaPicker::Kind::Image) {
        path = co_await applyPickerLimits(path);
        if (!self)
            co_return PickedUpload::success(std::nullopt);
    }
    // For images the callback gets the shrunk path, the same file that is uploaded.
    if (onFilePicked)
        onFilePicked(path);
    co_return picked(co_await uploadPicked(kind, path));
}

QCoro::Task<MediaUploadService::Upload> MediaUploadService::uploadPicked(MediaPicker::Kind kind, QString path)
{
    switch (kind) {
    case MediaPicker::Kind::Image:
        co_return co_await uploadImage(path);
    case MediaPicker::Kind::Video: {
        QPointer<MediaUploadService> self(this);
        const std::optional<QString> transcoded =
            co_await transcode(QStringLiteral("vc_"), QStringLiteral("mp4"), &videoTranscodeArguments, path);
        if (!self)
            co_return Upload::failure(uploadCancelled);
        // If transcode gave none, the original video is uploaded.
        co_return co_await uploadTranscoded(path, transcoded, QStringLiteral("video"));
    }
    case MediaPicker::Kind::Audio:
        // Picked audio is not transcoded, and its type is always "audio".
        co_return co_await uploadFile(path, QStringLiteral("audio"), fileNameOf(path));
    case MediaPicker::Kind::AnyFile:
        break;
    }
    // The type of any other file comes from its extension. A picked "clip.mp4" becomes "video" but
    // is uploaded untranscoded.
    const QString name = fileNameOf(path);
    const QString type =
        MediaTypes::messageTypeFromMime(MediaTypes::mimeTypeForExtension(MediaTypes::extensionOf(name)));
    co_return co_await uploadFile(path, type, name);
}

QCoro::Task<QStringList> MediaUploadService::pickImagesFromGallery()
{
    QPointer<MediaUploadService> self(this);
    // A missing picker gives an empty list here, the same as a cancel.
    const std::optional<QStringList> paths = co_await pick(MediaPicker::Kind::Image, true);
    if (!self || !paths)
        co_return QStringList();
    QStringList limited;
    for (const QString &path : *paths) {
        // Images are shrunk one after another, and the picked order is kept. Nothing is uploaded.
        const QString usable = co_await applyPickerLimits(path);
        if (!self)
            co_return QStringList();
        limited.append(usable);
    }
    co_return limited;
}

QCoro::Task<MediaUploadService::Upload> MediaUploadService::uploadImageAtPath(QString path)
{
    return uploadImage(std::move(path));
}

QCoro::Task<MediaUploadService::Upload> MediaUploadService::uploadImage(QString path)
{
    QPointer<MediaUploadService> self(this);
    // Dimensions and preview are read on the thread pool before the upload, from the same file
    // that is sent.
    QFuture<ImageMeta> metaJob = QtConcurrent::run([path] { return ImageMeta::fromFile(path); });
    const ImageMeta meta = co_await metaJob;
    if (!self)
        co_return Upload::failure(uploadCancelled);
    Upload upload = co_await uploadFile(path, QStringLiteral("image"), std::nullopt);
    if (!upload.ok())
        co_return upload;
    // The server's result is kept, and only height, preview and width are filled from the local
    // metadata.
    co_return Upload::success(upload.value().copyWith({
        .mediaHeight = meta.height,
        .mediaPreviewBase64 = meta.preview,
        .mediaWidth = meta.width,
    }));
}

QCoro::Task<MediaUploadService::Upload> MediaUploadService::uploadVoice(QString recordingPath)
{
    QPointer<MediaUploadService> self(this);
    // If the transcode gives none, the raw recording itself is uploaded as "voice".
    const std::optional<QString> transcoded = co_await transcode(QStringLiteral("ac_"), QStringLiteral("m4a"),
                                                                 &voiceTranscodeArguments, recordingPath);
    if (!self)
        co_return Upload::failure(uploadCancelled);
    co_return co_await uploadTranscoded(recordingPath, transcoded, QStringLiteral("voice"));
}

QCoro::Task<MediaUploadService::Upload> MediaUploadService::uploadRawVoice(QByteArray bytes)
{
    QPointer<MediaUploadService> self(this);
    // The turn is kept in a local until the coroutine ends. So the write, transcode and upload of
    // one call finish before the next call goes on.
    const SerialTurns::Turn turn = co_await m_rawVoiceTurns->next();
    if (!self)
        co_return Upload::failure(uploadCancelled);
    // Every raw recording asks for the stem "voice". The work folder makes overlapping names
    // distinct ("voice.m4a", "voice-2.m4a").
    const QString path = co_await m_workFolder->reserve(QStringLiteral("voice"), QStringLiteral("m4a"));
    if (!self || path.isEmpty())
        co_return Upload::failure(voiceUploadFailed);
    QFuture<bool> writtenJob = QtConcurrent::run([path, bytes] { return writeBytes(path, bytes); });
    const bool written = co_await writtenJob;
    if (!self)
        co_return Upload::failure(uploadCancelled);
    if (!written) {
        qDebug().noquote() << "[MediaUpload] cannot write the recording to" << path;
        co_await m_workFolder->release(path);
        co_return Upload::failure(voiceUploadFailed);
    }
    // uploadTranscoded deletes the transcoded copy. The raw file is released here.
    Upload upload = co_await uploadVoice(path);
    // Without the service its work folder, a child, is gone too, so there is nothing to release
    // through.
    if (self)
        co_await m_workFolder->release(path);
    co_return upload;
}

QCoro::Task<std::optional<QString>> MediaUploadService::transcode(QString prefix, QString suffix,
                                                                  ArgumentBuilder arguments, QString input)
{
    QPointer<MediaUploadService> self(this);
    QPointer<Transcoder> transcoder = m_dependencies.transcoder;
    // No transcoder means none, and the caller then uploads the original.
    if (!transcoder)
        co_return std::nullopt;
    const QString output = co_await m_workFolder->reserve(prefix + timeStamp(), suffix);
    if (!self || output.isEmpty())
        co_return std::nullopt;
    // Checked again because the transcoder may have been destroyed while the reservation was
    // awaited. The reserved name is freed.
    if (!transcoder) {
        co_await m_workFolder->release(output);
        co_return std::nullopt;
    }
    const bool succeeded = co_await transcoder->transcode(arguments(input, output));
    if (!self)
        co_return std::nullopt;
    if (!succeeded) {
        // FFmpeg may leave a partial file behind.
        co_await m_workFolder->release(output);
        co_return std::nullopt;
    }
    co_return output;
}

QCoro::Task<MediaUploadService::Upload>
MediaUploadService::uploadTranscoded(QString original, std::optional<QString> transcoded, QString type)
{
    QPointer<MediaUploadService> self(this);
    // The name stays none, so the server sees the transcoded file's own name, e.g.
    // "vc_<timestamp>.mp4".
    Upload upload = co_await uploadFile(transcoded.value_or(original), type, std::nullopt);
    // The copy goes whatever the outcome; the user's own file stays.
    if (self && transcoded)
        co_await m_workFolder->release(*transcoded);
    co_return upload;
}

QCoro::Task<MediaUploadService::Upload> MediaUploadService::uploadFile(QString path, QString type,
                                                                       std::optional<QString> fileName)
{
    const AppServer &server = m_dependencies.server;
    const std::optional<QString> token = server.token();
    // The token is read at call time. Without one the upload fails before any request.
    if (!token)
        co_return Upload::failure(notLoggedIn);

    const QString name = fileName.value_or(fileNameOf(path));
    // The MIME type comes from the path's extension, not from `fileName`.
    const QString mimeType = MediaTypes::mimeTypeForExtension(MediaTypes::extensionOf(path));
    const QUrl url = server.url(QStringLiteral("/media/upload"));
    qDebug().noquote() << QStringLiteral("[MediaUpload] → %1 | %2 | %3").arg(url.toString(), name, mimeType);

    // Named, not braced into the call: g++ 12 destroys a braced aggregate argument of a coroutine twice.
    MultipartFileRequest request{
        .url = url,
        .bearerToken = token->toUtf8(),
        .fieldName = "file",
        .filePath = path,
        .fileName = name,
        .mimeType = mimeType.toUtf8(),
    };
    const MultipartAnswer answer = co_await server.upload(std::move(request));
    // Status 0 means no HTTP answer, and the network error text is passed on as it is.
    if (answer.status == 0)
        co_return Upload::failure(answer.error);

    const QString text = QString::fromUtf8(answer.body);
    qDebug().noquote() << QStringLiteral("[MediaUpload] ← %1 %2").arg(answer.status).arg(text);
    if (answer.status != 200)
        co_return Upload::failure(QStringLiteral("Server %1: %2").arg(answer.status).arg(text));

    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    const QJsonObject json = document.object();
    // Needs a JSON object whose "ok" is the boolean true; "ok": 1 fails. A body that
    // fromServerJson rejects also ends in the failure below, with the raw body appended.
    if (document.isObject() && json.value(QLatin1StringView("ok")) == QJsonValue(true)) {
        if (std::optional<UploadResult> result = UploadResult::fromServerJson(json, type))
            co_return Upload::success(*result);
    }
    co_return Upload::failure(QStringLiteral("Upload fehlgeschlagen: ") + text);
}
