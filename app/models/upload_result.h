#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The result of a media upload: where the file now lives on the server and what the message
// announcing it carries.
struct UploadResult
{
    QString url;
    // The message type: the server's "type" when it sends one, else the type the caller asked for.
    QString type;
    std::optional<QString> fileName;
    std::optional<qint64> fileSize;
    std::optional<QString> mimeType;
    // Images only.
    std::optional<int> mediaWidth;
    std::optional<int> mediaHeight;
    // A tiny JPEG in standard Base64 (images only).
    std::optional<QString> mediaPreviewBase64;

    // Reads the app server's answer to an upload; none when it has no text "url".
    static std::optional<UploadResult> fromServerJson(const QJsonObject &json, const QString &requestedType);

    struct Changes
    {
        std::optional<int> mediaHeight;
        std::optional<QString> mediaPreviewBase64;
        std::optional<int> mediaWidth;
    };
    // A copy in which each given value replaces the old one.
    UploadResult copyWith(const Changes &changes) const;

    bool operator==(const UploadResult &) const = default;
};
