#pragma once

#include "models/chat_message.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

// What the body of a message bubble shows, by the first rule that applies.
namespace BubbleContent {
Q_NAMESPACE
QML_ELEMENT

enum class Kind {
    // A ride or ticket card whose body reads as one.
    Card,
    // A media message without any source: one italic line.
    Placeholder,
    Image,
    ImageGrid,
    // A voice or audio message.
    Voice,
    Video,
    // Any other media with a source.
    File,
    Text,
};
Q_ENUM_NS(Kind)

// `imageGroupSize` is the number of pictures in the run this message stands for.
Kind kind(const ChatMessage &message, qsizetype imageGroupSize);

} // namespace BubbleContent

// A media URL counts only over http(s): another member could point it at a local file.
std::optional<QString> webMediaUrl(const ChatMessage &message);
// The local file this device keeps for the message; none when empty.
std::optional<QString> presentLocalPath(const ChatMessage &message);
// A send of this device whose upload has not finished.
bool isUploading(const ChatMessage &message);
// A picture or video without reply or text: the bubble hugs the media.
bool isBareMedia(const ChatMessage &message);
// "📷 Bild", or the emoji and the file name: a media message with nothing to show.
QString mediaPlaceholderLine(const ChatMessage &message);
// The text under a picture; empty for every other type.
QString imageCaption(const ChatMessage &message);
// The name of an uploading voice or audio message, else "Audio…"; of a video, else "Video"; of a
// file, else "Datei".
QString mediaRowLabel(const ChatMessage &message);
