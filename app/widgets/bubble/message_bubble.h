#pragma once

#include "models/chat_message.h"
#include "models/update_info.h"
#include "widgets/bubble/bubble_card.h"
#include "widgets/bubble/bubble_content.h"
#include "widgets/bubble/bubble_meta.h"
#include "widgets/bubble/message_markdown.h"
#include "widgets/bubble/voice_message_player.h"
#include "widgets/media_gallery.h"
#include "widgets/request_card.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <functional>

class CardActionService;
class MessagePreviews;
class UrlOpener;
class VideoPlayer;

// One message of a conversation as its bubble shows it: everything the view draws, decided from
// the message and its place in the list, and the bubble's own actions (links, cards, media). The
// conversation's actions leave as signals.
class MessageBubbleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the conversation")
    // Place in the list
    Q_PROPERTY(bool isMe READ isMe CONSTANT)
    Q_PROPERTY(bool showDate READ showDate CONSTANT)
    Q_PROPERTY(QString dayLabel READ dayLabel CONSTANT)
    Q_PROPERTY(bool groupedWithOlder READ groupedWithOlder CONSTANT)
    Q_PROPERTY(bool groupedWithNewer READ groupedWithNewer CONSTANT)
    Q_PROPERTY(int spacingAbove READ spacingAbove CONSTANT)
    Q_PROPERTY(int spacingBelow READ spacingBelow CONSTANT)
    // Others' messages in group and event chats have an avatar column.
    Q_PROPERTY(bool hasAvatarColumn READ hasAvatarColumn CONSTANT)
    Q_PROPERTY(bool showAvatar READ showAvatar CONSTANT)
    Q_PROPERTY(bool showSenderName READ showSenderName CONSTANT)
    Q_PROPERTY(QString senderName READ senderName CONSTANT)
    Q_PROPERTY(QString senderAvatarUrl READ senderAvatarUrl CONSTANT)
    Q_PROPERTY(bool senderTappable READ senderTappable CONSTANT)
    // The share of the list's width the bubble may take.
    Q_PROPERTY(double maxWidthFraction READ maxWidthFraction CONSTANT)
    Q_PROPERTY(bool bareMedia READ bareMedia CONSTANT)
    // Deleted states
    Q_PROPERTY(bool deleted READ deleted CONSTANT)
    Q_PROPERTY(bool userGone READ userGone CONSTANT)
    Q_PROPERTY(QString deletedText READ deletedText CONSTANT)
    Q_PROPERTY(BubbleMeta::DeletedIcon deletedIcon READ deletedIcon CONSTANT)
    // The body as typed, for "user_gone".
    Q_PROPERTY(QString plainBody READ plainBody CONSTANT)
    // Reply quote
    Q_PROPERTY(bool hasReply READ hasReply CONSTANT)
    Q_PROPERTY(QString replySenderName READ replySenderName CONSTANT)
    Q_PROPERTY(QString replyPreview READ replyPreview CONSTANT)
    // Content
    Q_PROPERTY(BubbleContent::Kind contentKind READ contentKind CONSTANT)
    // Rich text of the body (text content) or the caption (pictures); empty when none.
    Q_PROPERTY(QString bodyHtml READ bodyHtml CONSTANT)
    Q_PROPERTY(QString placeholderLine READ placeholderLine CONSTANT)
    Q_PROPERTY(QString mediaRowLabel READ mediaRowLabel CONSTANT)
    Q_PROPERTY(bool uploading READ uploading CONSTANT)
    Q_PROPERTY(QString imageSource READ imageSource CONSTANT)
    Q_PROPERTY(QString previewSource READ previewSource CONSTANT)
    Q_PROPERTY(double aspectRatio READ aspectRatio CONSTANT)
    // Grid tiles: {source, preview}; the last may carry `gridOverflow`.
    Q_PROPERTY(QVariantList gridTiles READ gridTiles CONSTANT)
    Q_PROPERTY(QString gridOverflow READ gridOverflow CONSTANT)
    Q_PROPERTY(VoiceMessagePlayerState *voicePlayer READ voicePlayer CONSTANT)
    Q_PROPERTY(bool videoTappable READ videoTappable CONSTANT)
    // Cards
    // The ride or ticket card; null for other messages.
    Q_PROPERTY(RequestCardState *card READ card CONSTANT)
    // Meta line and reactions
    Q_PROPERTY(bool edited READ edited CONSTANT)
    Q_PROPERTY(QString timeLine READ timeLine CONSTANT)
    Q_PROPERTY(bool pending READ pending CONSTANT)
    // {emoji, label, mine}.
    Q_PROPERTY(QVariantList reactions READ reactions CONSTANT)

public:
    // Opens a gallery as a full-window page; the page takes the state.
    using GalleryOpener = std::function<void(MediaGalleryState *)>;

    struct Inputs
    {
        ChatMessage message;
        bool isMe = false;
        QString myUserId;
        QString chatTitle;
        QString chatType;
        bool callActive = false;
        bool showDate = false;
        bool groupedWithOlder = false;
        bool groupedWithNewer = false;
        bool isPending = false;
        // The conversation opens the sender's sheet on `senderTapped`.
        bool senderTappable = false;
        // The conversation opens mentioned members' sheets on `mentionTapped`.
        bool mentionsTappable = false;
        // The run of pictures this message stands for, newest first; empty otherwise.
        QList<ChatMessage> imageGroup;
        QList<MediaItem> galleryItems;
        int galleryIndex = -1;
        MediaGalleryState::LoadMore loadMoreGallery;
        // The conversation's player of this voice or audio message: it outlives the bubble, so a
        // rebuilt bubble shows the same playback; none, the message shows no player.
        QPointer<VoiceMessagePlayerState> voicePlayer;
    };

    struct Dependencies
    {
        CardActionService *cards = nullptr;
        // Shows a failure to the user; the conversation's page host.
        std::function<void(const QString &)> showError;
        QPointer<UrlOpener> urls;
        std::function<void(UpdateInfo)> showUpdate;
        // Opens an in-app location ("/events/x") on the router's stack.
        std::function<void(const QString &)> openLocation;
        GalleryOpener openGallery;
        QPointer<VideoPlayer> videos;
        MessagePreviews *previews = nullptr;
        // "Today" for the day label.
        std::function<QString(const QDateTime &)> dayLabel;
        // The app server's host: an installer there goes to the update dialog.
        QString chatServerHost;
    };

    MessageBubbleState(Inputs inputs, Dependencies dependencies, QObject *parent = nullptr);
    ~MessageBubbleState() override;

    bool isMe() const { return m_inputs.isMe; }
    bool showDate() const { return m_inputs.showDate; }
    QString dayLabel() const;
    bool groupedWithOlder() const { return m_inputs.groupedWithOlder; }
    bool groupedWithNewer() const { return m_inputs.groupedWithNewer; }
    int spacingAbove() const;
    int spacingBelow() const;
    bool hasAvatarColumn() const;
    bool showAvatar() const { return hasAvatarColumn() && !m_inputs.groupedWithOlder; }
    bool showSenderName() const { return !m_inputs.isMe && !m_inputs.groupedWithOlder; }
    QString senderName() const { return message().senderName; }
    QString senderAvatarUrl() const { return message().senderAvatarUrl.value_or(QString()); }
    // A deleted message no longer stands for its sender.
    bool senderTappable() const { return m_inputs.senderTappable && !deleted(); }
    double maxWidthFraction() const;
    bool bareMedia() const;
    bool deleted() const { return message().deletedState.has_value(); }
    bool userGone() const;
    QString deletedText() const;
    BubbleMeta::DeletedIcon deletedIcon() const;
    QString plainBody() const { return message().body; }
    bool hasReply() const { return message().replyToId.has_value(); }
    QString replySenderName() const { return message().replySenderName; }
    QString replyPreview() const;
    BubbleContent::Kind contentKind() const { return m_kind; }
    QString bodyHtml() const { return m_body.html; }
    QString placeholderLine() const;
    QString mediaRowLabel() const;
    bool uploading() const;
    QString imageSource() const { return sourceOf(message()); }
    QString previewSource() const { return previewOf(message()); }
    double aspectRatio() const;
    QVariantList gridTiles() const;
    QString gridOverflow() const;
    VoiceMessagePlayerState *voicePlayer() const { return m_voicePlayer; }
    bool videoTappable() const;
    RequestCardState *card() const { return m_cardState; }
    bool edited() const { return message().editedAt.has_value(); }
    QString timeLine() const;
    bool pending() const { return m_inputs.isPending; }
    QVariantList reactions() const;

    const ChatMessage &message() const { return m_inputs.message; }

    // A tapped link in the body, by its target.
    Q_INVOKABLE void activateLink(const QString &target);
    // The link rule for a link reading `text`.
    void openLink(const QString &target, const QString &text);
    // Sends an answer on the card and shows what went wrong; yields whether the server took it.
    QCoro::Task<bool> cardAction(QString value);
    void openCardEvent();
    // A tap on the picture or the video (`tile` -1) or on grid tile `tile`.
    Q_INVOKABLE void openGallery(int tile = -1);
    Q_INVOKABLE void reply() { emit replyRequested(); }
    Q_INVOKABLE void longPress(double x, double y);
    Q_INVOKABLE void tapSender();
    Q_INVOKABLE void tapReaction(const QString &emoji) { emit reactionTapped(emoji); }

signals:
    void replyRequested();
    // In window coordinates.
    void longPressed(QPointF position);
    void senderTapped();
    // `userId` is empty when the mention named none.
    void mentionTapped(const QString &name, const QString &userId);
    void reactionTapped(const QString &emoji);
    // The gallery's call button.
    void voiceCallRequested();

private:
    QString sourceOf(const ChatMessage &message) const;
    QString previewOf(const ChatMessage &message) const;
    MediaGalleryState::Inputs galleryInputs(int tile) const;

    Inputs m_inputs;
    Dependencies m_deps;
    BubbleContent::Kind m_kind;
    std::optional<BubbleCard> m_card;
    RequestCardState *m_cardState = nullptr;
    RenderedBody m_body;
    QPointer<VoiceMessagePlayerState> m_voicePlayer;
};
