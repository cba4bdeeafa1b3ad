#include "models/upload_result.h"

#include <QJsonValue>

#include <cmath>

namespace {

std::optional<QString> optionalText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<UploadResult> UploadResult::fromServerJson(const QJsonObject &json,
                                                         const QString &requestedType)
{
    const QJsonValue url = json.value(QLatin1String("url"));
    if (!url.isString())
        return std::nullopt;
    UploadResult result;
    result.url = url.toString();
    result.type = optionalText(json.value(QLatin1String("type"))).value_or(requestedType);
    result.fileName = optionalText(json.value(QLatin1String("fileName")));
    const QJsonValue size = json.value(QLatin1String("fileSize"));
    if (size.isDouble() && std::isfinite(size.toDouble()))
        result.fileSize = qint64(std::trunc(size.toDouble()));
    result.mimeType = optionalText(json.value(QLatin1String("mimeType")));
    return result;
}

UploadResult UploadResult::copyWith(const Changes &changes) const
{
    UploadResult copy = *this;
    if (changes.mediaHeight)
        copy.mediaHeight = changes.mediaHeight;
    if (changes.mediaPreviewBase64)
        copy.mediaPreviewBase64 = changes.mediaPreviewBase64;
    if (changes.mediaWidth)
        copy.mediaWidth = changes.mediaWidth;
    return copy;
}
