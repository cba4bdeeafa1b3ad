/*
 * Builds the state behind one message bubble. The constructor fixes the content kind once. For a
 * message that is not deleted, it creates the card state, renders the body or caption through the
 * cache, and takes the voice player. Every property then reads from data set at construction,
 * which is why they are CONSTANT. Actions go through the injected Dependencies, and optional
 * callbacks are checked before they are called. Events for the conversation leave as signals.
 */
#include "widgets/bubble/message_bubble.h"

#include "models/chat_message_preview.h"
#include "models/message_kinds.h"
#include "navigation/app_locations.h"
#include "platform/url_opener.h"
#include "platform/video_player.h"
#include "services/events/card_action_service.h"
#include "widgets/bubble/bubble_media.h"
#include "widgets/bubble/message_body_cache.h"
#include "widgets/bubble/message_link.h"
#include "widgets/bubble/message_previews.h"
#include "widgets/bubble/voice_message_player.h"

#include <QDebug>
#include <QUrl>

namespace {

bool isGroupType(const QString &chatType)
{
    // Group and event chats count alike: both get the avatar column and a group gallery.
    return chatType == QLatin1StringView("group") || chatType == QLatin1StringView("event");
}

MediaItem mediaItemOf(const ChatMessage &message, const QString &type)
{
    return {.mediaUrl = message.mediaUrl,
            .localPath = message.localPath,
            .type = type,
            .senderName = message.senderName,
            .senderAvatarUrl = message.senderAvatarUrl,
            .createdAt = message.createdAt};
}

} // namespace

MessageBubbleState::MessageBubbleState(Inputs inputs, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_deps(std::move(dependencies)),
      m_kind(BubbleContent::kind(m_inputs.message, m_inputs.imageGroup.size()))
{
    // A deleted message gets no card, body or player; only its deleted state is shown.
    if (deleted())
        return;
    if (m_kind == BubbleContent::Kind::Card)
        m_card = BubbleCard::fromMessage(message(), m_inputs.myUserId);
    if (m_card) {
        RequestCardState::Action onAction;
        // Only an answerable card gets an answer callback. The event callback is given either way.
        if (m_card->face.answerable)
            onAction = [this](QString value) { return cardAction(std::move(value)); };
        m_cardState = new RequestCardState(
            m_card->face, std::move(onAction), [this] { openCardEvent(); }, this);
    }
    if (m_kind == BubbleContent::Kind::Text)
        m_body = cachedMessageBody(message(), message().body, isMe());
    // Kinds other than text, and pictures without a caption, leave m_body empty, so bodyHtml is
    // empty.
    const QString caption = imageCaption(message());
    if ((m_kind == BubbleContent::Kind::Image || m_kind == BubbleContent::Kind::ImageGrid) &&
        !caption.isEmpty())
        m_body = cachedMessageBody(message(), caption, isMe());
    // The player is taken only for voice content; otherwise voicePlayer stays null.
    if (m_kind == BubbleContent::Kind::Voice)
        m_voicePlayer = m_inputs.voicePlayer;
}

MessageBubbleState::~MessageBubbleState() = default;

QString MessageBubbleState::dayLabel() const
{
    // Without a dayLabel callback the label is empty.
    return m_deps.dayLabel ? m_deps.dayLabel(message().createdAt.toLocalTime()) : QString();
}

int MessageBubbleState::spacingAbove() const
{
    // A date header already separates the bubble. A lone text bubble gets 6 above and 2 below, and
    // one inside a run gets 1 and 1. Grids pack tighter.
    if (m_inputs.showDate)
        return 0;
    if (m_kind == BubbleContent::Kind::ImageGrid)
        return m_inputs.groupedWithOlder ? 0 : 2;
    return m_inputs.groupedWithOlder ? 1 : 6;
}

int MessageBubbleState::spacingBelow() const
{
    if (m_kind == BubbleContent::Kind::ImageGrid)
        return m_inputs.groupedWithNewer ? 0 : 1;
    return m_inputs.groupedWithNewer ? 1 : 2;
}

bool MessageBubbleState::hasAvatarColumn() const
{
    return !isMe() && isGroupType(m_inputs.chatType);
}

double MessageBubbleState::maxWidthFraction() const
{
    // Bare media may take 86% of the list's width; other bubbles may take 72%.
    return bareMedia() ? 0.86 : 0.72;
}

bool MessageBubbleState::bareMedia() const
{
    return !deleted() && isBareMedia(message());
}

bool MessageBubbleState::userGone() const
{
    return message().deletedState == DeletedState::userGone;
}

QString MessageBubbleState::deletedText() const
{
    // deletedState is dereferenced only after deleted() has confirmed it is set.
    return deleted() ? BubbleMeta::deletedText(*message().deletedState) : QString();
}

BubbleMeta::DeletedIcon MessageBubbleState::deletedIcon() const
{
    return deleted() ? BubbleMeta::deletedIcon(*message().deletedState) : BubbleMeta::DeletedIcon::None;
}

QString MessageBubbleState::replyPreview() const
{
    return ChatMessagePreview::humanizeBody(message().replyBody, message().replySenderName);
}

QString MessageBubbleState::placeholderLine() const
{
    return mediaPlaceholderLine(message());
}

QString MessageBubbleState::mediaRowLabel() const
{
    return ::mediaRowLabel(message());
}

bool MessageBubbleState::uploading() const
{
    return isUploading(message());
}

double MessageBubbleState::aspectRatio() const
{
    return imageAspectRatio(message().mediaWidth, message().mediaHeight);
}

QVariantList MessageBubbleState::gridTiles() const
{
    QVariantList tiles;
    const ImageGridLayout layout = imageGridLayout(m_inputs.imageGroup.size());
    // tiles never exceeds the size of the run, so at(i) stays in range. Seven pictures give four
    // tiles and "+3".
    for (int i = 0; i < layout.tiles; ++i) {
        const ChatMessage &tile = m_inputs.imageGroup.at(i);
        tiles.append(QVariantMap{{QStringLiteral("source"), sourceOf(tile)},
                                 {QStringLiteral("preview"), previewOf(tile)}});
    }
    return tiles;
}

QString MessageBubbleState::gridOverflow() const
{
    return imageGridLayout(m_inputs.imageGroup.size()).overflowLabel;
}

bool MessageBubbleState::videoTappable() const
{
    // A video is tappable only with an http(s) address; a local file alone does not count.
    return webMediaUrl(message()).has_value();
}

QString MessageBubbleState::timeLine() const
{
    return deleted() ? BubbleMeta::deletedTimeLine(message()) : BubbleMeta::timeLine(message());
}

QVariantList MessageBubbleState::reactions() const
{
    QVariantList chips;
    // Deleted messages show no reactions.
    if (deleted())
        return chips;
    for (const ReactionCounts::Entry &entry : message().reactions.entries())
        chips.append(
            QVariantMap{{QStringLiteral("emoji"), entry.emoji},
                        {QStringLiteral("label"), BubbleMeta::reactionChipLabel(entry.emoji, entry.count)},
                        {QStringLiteral("mine"), message().myReaction == entry.emoji}});
    return chips;
}

QString MessageBubbleState::sourceOf(const ChatMessage &tile) const
{
    // The local copy takes precedence over the web address. Its path becomes a file URL for the
    // view.
    if (const std::optional<QString> path = presentLocalPath(tile))
        return QUrl::fromLocalFile(*path).toString();
    // Empty when neither source exists or the address is not http(s).
    return webMediaUrl(tile).value_or(QString());
}

QString MessageBubbleState::previewOf(const ChatMessage &tile) const
{
    // There is no preview without a provider or embedded base64 data.
    if (!m_deps.previews || !tile.mediaPreviewBase64)
        return QString();
    return m_deps.previews->sourceFor(*tile.mediaPreviewBase64);
}

void MessageBubbleState::activateLink(const QString &target)
{
    // A text view names only the target; the text comes from the rendering.
    QString text;
    // The first link with this target supplies the text. If none matches, the text stays empty.
    for (const auto &[href, linkText] : std::as_const(m_body.links)) {
        if (href == target) {
            text = linkText;
            break;
        }
    }
    openLink(target, text);
}

void MessageBubbleState::openLink(const QString &target, const QString &text)
{
    // messageLinkAction decides from the target, the link text, whether mentions are tappable, and
    // the app server's host.
    const MessageLinkAction action =
        messageLinkAction(target, text, m_inputs.mentionsTappable, m_deps.chatServerHost);
    switch (action.kind) {
    case MessageLinkAction::Kind::Nothing:
        return;
    case MessageLinkAction::Kind::Mention:
        emit mentionTapped(action.name, action.userId.value_or(QString()));
        return;
    case MessageLinkAction::Kind::UpdateDialog:
        if (m_deps.showUpdate)
            m_deps.showUpdate({.version = QStringLiteral("Direktlink"), .url = action.url.toString()});
        return;
    case MessageLinkAction::Kind::OpenExternally: {
        if (!m_deps.urls)
            return;
        // The callback holds a QPointer, so it does nothing if it runs after the bubble is
        // destroyed.
        const auto noBrowser = [self = QPointer(this)] {
            if (!self)
                return;
            qDebug() << "[MessageBubble] no browser could be opened";
            if (self->m_deps.showError)
                self->m_deps.showError(QStringLiteral("Kein Browser gefunden."));
        };
        // A false return reports the failure at once through the same callback.
        if (!m_deps.urls->openUrl(action.url, noBrowser))
            noBrowser();
        return;
    }
    }
}

QCoro::Task<bool> MessageBubbleState::cardAction(QString value)
{
    if (!m_card || !m_deps.cards)
        co_return false;
    // `this` may be destroyed while the coroutine is suspended. The QPointer tells whether the
    // bubble still exists when it resumes.
    QPointer<MessageBubbleState> self(this);
    const CardActionOutcome outcome = co_await sendCardAnswer(m_deps.cards, *m_card, value);
    // A bubble that left the screen shows nothing.
    if (!self)
        co_return outcome.ok;
    // An error is shown only when the call failed and came with a text.
    if (!outcome.ok && !outcome.text.isEmpty() && m_deps.showError)
        m_deps.showError(outcome.text);
    co_return outcome.ok;
}

void MessageBubbleState::openCardEvent()
{
    // The card's event opens only when the card names one, through AppLocations::event.
    if (m_card && !m_card->eventTarget.isEmpty() && m_deps.openLocation)
        m_deps.openLocation(AppLocations::event(m_card->eventTarget));
}

MediaGalleryState::Inputs MessageBubbleState::galleryInputs(int tile) const
{
    MediaGalleryState::Inputs gallery{.chatTitle = m_inputs.chatTitle,
                                      .isGroupChat = isGroupType(m_inputs.chatType),
                                      .callActive = m_inputs.callActive,
                                      .loadMore = m_inputs.loadMoreGallery};
    // A grid tile opens the whole run at that index. A lone picture or video uses the
    // conversation's gallery list when one is given, else a one-item gallery.
    if (tile >= 0) {
        for (const ChatMessage &picture : m_inputs.imageGroup)
            gallery.items.append(mediaItemOf(picture, MessageType::image));
        gallery.initialIndex = tile;
    } else if (m_inputs.galleryIndex >= 0 && !m_inputs.galleryItems.isEmpty()) {
        gallery.items = m_inputs.galleryItems;
        gallery.initialIndex = m_inputs.galleryIndex;
    } else {
        // Anything that is not a video opens as an image.
        const QString type = message().type == MessageType::video ? MessageType::video : MessageType::image;
        gallery.items = {mediaItemOf(message(), type)};
    }
    return gallery;
}

void MessageBubbleState::openGallery(int tile)
{
    if (!m_deps.openGallery)
        return;
    // A single picture or video opens only when it is not uploading, and a kind other than Image
    // also needs an http(s) address. Grid taps skip this check.
    if (tile < 0 && (uploading() || (m_kind != BubbleContent::Kind::Image && !videoTappable())))
        return;
    // A tile beyond the run is ignored; with tile -1 this check always passes.
    if (tile >= m_inputs.imageGroup.size())
        return;
    // The gallery is made without a parent; the page opened by openGallery takes it.
    auto *gallery = new MediaGalleryState(galleryInputs(tile), m_deps.videos);
    // The gallery's call button is forwarded as this bubble's voiceCallRequested.
    connect(gallery, &MediaGalleryState::voiceCallRequested, this, &MessageBubbleState::voiceCallRequested);
    m_deps.openGallery(gallery);
}

void MessageBubbleState::longPress(double x, double y)
{
    // Deleted messages ignore long presses.
    if (!deleted())
        emit longPressed(QPointF(x, y));
}

void MessageBubbleState::tapSender()
{
    if (senderTappable())
        emit senderTapped();
}
