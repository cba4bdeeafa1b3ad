#pragma once

#include "api/api_result.h"
#include "models/upload_result.h"
#include "platform/media_picker.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class AppServer;
class MediaWorkFolder;
class SerialTurns;
class Transcoder;

// Uploads chat media to the app server: picks files, shrinks picked images, transcodes videos
// and voice recordings, builds image previews and sends the file. Failures carry German texts
// ("Nicht eingeloggt (kein JWT)", "Upload fehlgeschlagen: …", "Server <status>: …"); network
// errors pass through as they are. A cancelled pick is no failure: the result holds none.
class MediaUploadService : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        // Uploads go to its "/media/upload" with the session token stored at that moment.
        const AppServer &server;
        QPointer<MediaPicker> picker;
        QPointer<Transcoder> transcoder;
        // The program's own folder for transcoded copies, shrunk images and recordings.
        QString workFolder;
        // Why a missing service is missing, for the failure of the call that needs it.
        QString missingPickerError;
    };

    using Upload = ApiResult<UploadResult>;
    using PickedUpload = ApiResult<std::optional<UploadResult>>;
    // Receives the picked file's local path once, before any transcoding or upload.
    using FilePicked = std::function<void(const QString &path)>;

    explicit MediaUploadService(Dependencies dependencies, QObject *parent = nullptr);
    ~MediaUploadService() override;

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static MediaUploadService &instance();

    // Where files on their way to the server wait; other uploaders reserve their names here too.
    MediaWorkFolder &workFolder() const { return *m_workFolder; }

    QCoro::Task<PickedUpload> pickAndUploadImage(FilePicked onFilePicked);
    // Local paths of the picked images (shrunk where needed); empty when none were picked.
    QCoro::Task<QStringList> pickImagesFromGallery();
    QCoro::Task<Upload> uploadImageAtPath(QString path);
    QCoro::Task<PickedUpload> pickAndUploadVideo(FilePicked onFilePicked);
    QCoro::Task<PickedUpload> pickAndUploadAudio(FilePicked onFilePicked);
    QCoro::Task<PickedUpload> pickAndUploadFile(FilePicked onFilePicked);
    QCoro::Task<Upload> uploadVoice(QString recordingPath);
    // Raw voice uploads run one at a time; a second call waits for the first.
    QCoro::Task<Upload> uploadRawVoice(QByteArray bytes);

    // FFmpeg arguments of the two transcodings.
    static QStringList videoTranscodeArguments(const QString &input, const QString &output);
    static QStringList voiceTranscodeArguments(const QString &input, const QString &output);

private:
    using ArgumentBuilder = QStringList (*)(const QString &input, const QString &output);

    // The picked paths; none when the picker service is missing.
    QCoro::Task<std::optional<QStringList>> pick(MediaPicker::Kind kind, bool multiple);
    // One picked file: the failure of a missing picker, none when cancelled, else its path.
    QCoro::Task<ApiResult<std::optional<QString>>> pickOne(MediaPicker::Kind kind);
    QCoro::Task<QString> applyPickerLimits(QString path);
    // The four pickers: pick one file, tell the caller, upload it the way its kind needs.
    QCoro::Task<PickedUpload> pickAndUpload(MediaPicker::Kind kind, FilePicked onFilePicked);
    QCoro::Task<Upload> uploadPicked(MediaPicker::Kind kind, QString path);
    QCoro::Task<Upload> uploadImage(QString path);
    // The transcoded copy in the work folder; none when transcoding failed or is not possible.
    QCoro::Task<std::optional<QString>> transcode(QString prefix, QString suffix, ArgumentBuilder arguments,
                                                  QString input);
    // Uploads the transcoded copy, or the original when there is none, then deletes the copy.
    QCoro::Task<Upload> uploadTranscoded(QString original, std::optional<QString> transcoded, QString type);
    QCoro::Task<Upload> uploadFile(QString path, QString type, std::optional<QString> fileName);

    Dependencies m_dependencies;
    MediaWorkFolder *m_workFolder;
    SerialTurns *m_rawVoiceTurns;
};
