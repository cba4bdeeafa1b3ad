#pragma once

#include "models/chat_message.h"
#include "services/media/media_upload_service.h"
#include "services/media/open_media_files.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AudioRecorder;
class AudioRecording;
class ChatService;
class MediaFileCacheService;
class OneShotTimer;
class SnackBarHost;

// What the conversation sends besides text: the photo tray and its send, a video, an audio file or
// a file from the attachment sheet, and voice messages recorded in place. Every entry shows at once
// (a voice message once uploaded) as an own unconfirmed message and is then uploaded and announced.
// Media take no offline queue: an announcement without connection fails visibly instead.
class ChatAttachmentsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation")
    // The tray's photos, in the order added.
    Q_PROPERTY(QStringList pendingAttachments READ pendingAttachments NOTIFY trayChanged)
    // "6 Fotos", also "1 Fotos".
    Q_PROPERTY(QString trayCountText READ trayCountText NOTIFY trayChanged)
    // The first four photos as file URLs, one per cell.
    Q_PROPERTY(QList<QUrl> trayCells READ trayCells NOTIFY trayChanged)
    // "+2" over the fourth cell for six photos; empty for four or fewer.
    Q_PROPERTY(QString trayMoreText READ trayMoreText NOTIFY trayChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetOpenChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // One level from 0 to 1 per level report of the running recording.
    Q_PROPERTY(QList<double> recordLevels READ recordLevels NOTIFY recordLevelsChanged)
    Q_PROPERTY(int recordSeconds READ recordSeconds NOTIFY recordSecondsChanged)
    // "00:05", "100:00".
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY recordSecondsChanged)

public:
    // What the attachments read of their conversation and change there.
    struct Conversation
    {
        QString chatId;
        // False once the conversation closed.
        std::function<bool()> isOpen;
        // A fresh own message of the type with the body, not yet shown.
        std::function<ChatMessage(const QString &, const QString &)> newOwnMessage;
        // Shows an own message at once as not yet confirmed, at the newest end.
        std::function<void(ChatMessage)> showSent;
        // Takes an unconfirmed message back off the list.
        std::function<void(const QString &)> withdraw;
        // The shown message with the id; none once it has gone.
        std::function<std::optional<ChatMessage>(const QString &)> shownMessage;
        // Puts the message in place of the shown one with its id, when there is one.
        std::function<void(ChatMessage)> replaceShown;
    };

    // What the program gives the conversation for its attachments.
    struct Services
    {
        QPointer<MediaUploadService> uploads;
        // Missing, or unable to record: the microphone counts as not permitted.
        QPointer<AudioRecorder> recorder;
        QPointer<SnackBarHost> snackBars;
        // Opens the camera page; the photo's path, none when it closed without one. None: the
        // camera does nothing.
        std::function<QCoro::Task<std::optional<QString>>()> capturePhoto;
    };

    struct Dependencies
    {
        ChatService &chat;
        QPointer<MediaFileCacheService> media;
        Services services;
        // The recording's one-second counter.
        std::function<std::unique_ptr<OneShotTimer>()> makeTimer;
    };

    // The sheet's entries.
    static inline const QString camera = QStringLiteral("camera");
    static inline const QString images = QStringLiteral("images");

    static constexpr qsizetype trayCellCount = 4;
    // dBFS at and below this are silence (level 0); 0 dBFS and above are full (level 1).
    static constexpr double silenceDbfs = -60;
    // Snack-bar texts keep the error's first line up to this length.
    static constexpr qsizetype errorTextLimit = 200;

    ChatAttachmentsState(Conversation conversation, Dependencies dependencies, QObject *parent = nullptr);
    ~ChatAttachmentsState() override;

    QStringList pendingAttachments() const { return m_pendingAttachments; }
    QString trayCountText() const;
    QList<QUrl> trayCells() const;
    QString trayMoreText() const;
    bool busy() const { return m_busy; }
    bool sheetOpen() const { return m_sheetOpen; }
    bool recording() const { return m_recording; }
    QList<double> recordLevels() const { return m_recordLevels; }
    int recordSeconds() const { return m_recordSeconds; }
    QString elapsedText() const;

    // The attach button and the tray's "Weitere Fotos anhängen": the sheet, unless an upload runs.
    Q_INVOKABLE void showAttachmentPicker();
    // Dismissing the sheet does nothing else.
    Q_INVOKABLE void closeAttachmentSheet();
    // The sheet's entry: "camera", "images", "video", "audio" or "file".
    Q_INVOKABLE void chooseAttachment(const QString &result);
    // The camera button inside the text field: a photo for the tray.
    Q_INVOKABLE void addCameraPhotoInline();
    Q_INVOKABLE void removeAttachment(int index);
    // "Anhänge entfernen".
    Q_INVOKABLE void clearAttachments();
    Q_INVOKABLE void startRecording();
    // The check button: ends the recording and sends it as a voice message.
    Q_INVOKABLE void stopRecording();
    // "Aufnahme verwerfen".
    Q_INVOKABLE void cancelRecording();

    // The send button with photos in the tray: them one after another, `caption` with the first.
    QCoro::Task<> sendPendingImages(QString caption);
    // "video", "audio" or "file": pick, show, upload and announce one file.
    QCoro::Task<> uploadAndSend(QString kind);
    QCoro::Task<> startRecordingTask();
    QCoro::Task<> stopRecordingTask();
    QCoro::Task<> cancelRecordingTask();

    // The page's close step: a running recording ends unsent and the recorder goes.
    void close();

signals:
    void trayChanged();
    void busyChanged();
    void sheetOpenChanged();
    void recordingChanged();
    void recordLevelsChanged();
    void recordSecondsChanged();
    // A photo send begins: the composer clears its field and draft and ends a reply.
    void photoSendStarted();

private:
    bool open() const;
    QCoro::Task<> addCapturedPhoto();
    QCoro::Task<> addGalleryPhotos();
    void addToTray(const QStringList &paths);
    void setBusy(bool busy);
    void showError(const QString &prefix, const QString &error);
    // The entry with the upload's media fields and, when it has a local file, the file's copy in
    // the media cache; false when the page closed meanwhile.
    QCoro::Task<bool> completeEntry(QString localId, UploadResult result);
    // Announces the upload; false when no connection took it.
    bool announce(const QString &localId, const UploadResult &result, const QString &type,
                  const std::optional<QString> &body);
    // A recording runs and the recorder is free to end it.
    bool canEndRecording() const;
    // Stops the level reports and takes the recorder's turn; the running recording's path.
    QString beginEndingRecording();
    void endLevelReports();
    void resetRecordingState();

    Conversation m_conversation;
    Dependencies m_deps;
    // The cache copies of sent media that the list shows.
    OpenMediaFiles m_openMedia{m_deps.media};
    QStringList m_pendingAttachments;
    bool m_busy = false;
    bool m_sheetOpen = false;
    bool m_recording = false;
    // The recorder is starting or ending: a second press waits for nothing.
    bool m_recorderTurn = false;
    QList<double> m_recordLevels;
    int m_recordSeconds = 0;
    std::unique_ptr<AudioRecording> m_recorder;
    QMetaObject::Connection m_levelSubscription;
    std::unique_ptr<OneShotTimer> m_recordTimer;
    // The running recording's file.
    QString m_recordingPath;
};
