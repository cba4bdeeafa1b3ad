/*
 * Maps a file name to a MIME type and a MIME type to a chat message type, in steps callers chain.
 * extensionOf takes the extension of the last path component, mimeTypeForExtension looks it up in
 * a fixed table, and messageTypeFromMime sorts by the MIME prefix. For example, "/a/Clip.MOV"
 * gives "mov", then "video/quicktime", then "video".
 */
#include "services/media/media_types.h"

#include <QHash>

namespace MediaTypes {

QString extensionOf(const QString &fileNameOrPath)
{
    // Only '/' separates components. With no slash, lastIndexOf gives -1, so the mid starts at 0
    // and takes the whole string.
    const QString name = fileNameOrPath.mid(fileNameOrPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // This covers both no dot (-1) and a leading dot (0), so ".profile" has no extension. "a."
    // passes and yields an empty string.
    if (dot <= 0)
        return {};
    return name.mid(dot + 1).toLower();
}

QString mimeTypeForExtension(const QString &extension)
{
    // A function-local static, so the table is built once, on the first call.
    static const QHash<QString, QString> table{
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("avi"), QStringLiteral("video/x-msvideo")},
        {QStringLiteral("mkv"), QStringLiteral("video/x-matroska")},
        {QStringLiteral("webm"), QStringLiteral("video/webm")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("aac"), QStringLiteral("audio/aac")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("opus"), QStringLiteral("audio/opus")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
    };
    // The key is lower-cased again, so "JPG" matches. A key with its dot (".jpg") never matches
    // and falls to the default.
    return table.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}

QString messageTypeFromMime(const QString &mimeType)
{
    // Any other prefix, including the octet-stream default, ends as "file". Audio types give
    // "audio", never "voice".
    if (mimeType.startsWith(QLatin1StringView("image/")))
        return QStringLiteral("image");
    if (mimeType.startsWith(QLatin1StringView("video/")))
        return QStringLiteral("video");
    if (mimeType.startsWith(QLatin1StringView("audio/")))
        return QStringLiteral("audio");
    return QStringLiteral("file");
}

} // namespace MediaTypes
