/*
 * Reads the server's answer to an upload and makes copies to which image measurements are added
 * later.
 */
#include "models/upload_result.h"

#include "utils/json_fields.h"

std::optional<UploadResult> UploadResult::fromServerJson(const QJsonObject &json,
                                                         const QString &requestedType)
{
    const std::optional<QString> url = jsonString(json.value(QLatin1StringView("url")));
    // Without a text url nothing else is read.
    if (!url)
        return std::nullopt;
    UploadResult result;
    result.url = *url;
    // A type in the answer overrides the requested one: a request for "image" answered with
    // "video" yields "video".
    result.type = jsonString(json.value(QLatin1StringView("type"))).value_or(requestedType);
    result.fileName = jsonString(json.value(QLatin1StringView("fileName")));
    result.fileSize = jsonWholeNumber(json.value(QLatin1StringView("fileSize")));
    result.mimeType = jsonString(json.value(QLatin1StringView("mimeType")));
    return result;
}

UploadResult UploadResult::copyWith(const Changes &changes) const
{
    UploadResult copy = *this;
    // Only the values that are given replace the old ones; an empty member in changes keeps the
    // old value, so this cannot clear a field.
    if (changes.mediaHeight)
        copy.mediaHeight = changes.mediaHeight;
    if (changes.mediaPreviewBase64)
        copy.mediaPreviewBase64 = changes.mediaPreviewBase64;
    if (changes.mediaWidth)
        copy.mediaWidth = changes.mediaWidth;
    return copy;
}
