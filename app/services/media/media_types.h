#pragma once

#include <QString>

// How the chat names media: MIME types by file extension and message types by MIME type.
namespace MediaTypes {

// The extension of a file name or path, lower case and without the dot; empty when the last
// component has none ("archive", ".profile").
QString extensionOf(const QString &fileNameOrPath);

// "application/octet-stream" for an extension the chat does not know.
QString mimeTypeForExtension(const QString &extension);

// "image", "video", "audio" or "file".
QString messageTypeFromMime(const QString &mimeType);

} // namespace MediaTypes
