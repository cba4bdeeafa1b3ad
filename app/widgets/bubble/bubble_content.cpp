/*
 * Decides what a bubble's body shows and the texts around media. kind applies its rules in order:
 * a readable card first, then media without any source as a placeholder, then the media type.
 * presentLocalPath and webMediaUrl decide whether a source exists and whether an upload is still
 * running.
 */
#include "widgets/bubble/bubble_content.h"

#include "utils/web_address.h"
#include "widgets/bubble/bubble_card.h"

namespace {

QString nameOr(const ChatMessage &message, const QString &fallback)
{
    return message.fileName.isEmpty() ? fallback : message.fileName;
}

} // namespace

BubbleContent::Kind BubbleContent::kind(const ChatMessage &message, qsizetype imageGroupSize)
{
    // An empty own id is passed here. It matches nobody, so only whether the body reads as a card
    // counts.
    if (BubbleCard::fromMessage(message, QString()))
        return Kind::Card;
    const bool hasSource = webMediaUrl(message) || presentLocalPath(message);
    if (!hasSource)
        return message.isMedia() ? Kind::Placeholder : Kind::Text;
    if (message.type == MessageType::image)
        return imageGroupSize >= 2 ? Kind::ImageGrid : Kind::Image;
    if (message.type == MessageType::voice || message.type == MessageType::audio)
        return Kind::Voice;
    if (message.type == MessageType::video)
        return Kind::Video;
    return Kind::File;
}

std::optional<QString> webMediaUrl(const ChatMessage &message)
{
    return webAddress(message.mediaUrl);
}

std::optional<QString> presentLocalPath(const ChatMessage &message)
{
    // A path that is set but empty counts as none.
    if (!message.localPath || message.localPath->isEmpty())
        return std::nullopt;
    return message.localPath;
}

bool isUploading(const ChatMessage &message)
{
    // A local file with no http(s) address yet, for example a picture this device has just sent.
    return presentLocalPath(message) && !webMediaUrl(message);
}

bool isBareMedia(const ChatMessage &message)
{
    return !message.replyToId && message.body.trimmed().isEmpty() &&
           (message.type == MessageType::image || message.type == MessageType::video);
}

QString mediaPlaceholderLine(const ChatMessage &message)
{
    QString emoji = QStringLiteral("📎");
    QString word = QStringLiteral("Datei");
    if (message.type == MessageType::image) {
        emoji = QStringLiteral("📷");
        word = QStringLiteral("Bild");
    } else if (message.type == MessageType::video) {
        emoji = QStringLiteral("🎬");
        word = QStringLiteral("Video");
    } else if (message.type == MessageType::voice || message.type == MessageType::audio) {
        emoji = QStringLiteral("🎵");
        word = QStringLiteral("Audiodatei");
    }
    // A video named "clip.mp4" gives "🎬 clip.mp4"; one without a name gives "🎬 Video".
    return emoji + QLatin1Char(' ') + nameOr(message, word);
}

QString imageCaption(const ChatMessage &message)
{
    return message.type == MessageType::image ? message.body.trimmed() : QString();
}

QString mediaRowLabel(const ChatMessage &message)
{
    if (message.type == MessageType::voice || message.type == MessageType::audio)
        return nameOr(message, QStringLiteral("Audio…"));
    if (message.type == MessageType::video)
        return nameOr(message, QStringLiteral("Video"));
    return nameOr(message, QStringLiteral("Datei"));
}
