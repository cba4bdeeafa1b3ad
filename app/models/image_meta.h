#pragma once

#include <QString>

#include <optional>

// Size and tiny preview of an image before its upload. The empty value (all none) stands for
// a file that is no decodable image. Building one decodes the whole image: call it off the UI
// thread.
struct ImageMeta
{
    static constexpr int previewMaxWidth = 48;
    static constexpr int previewQuality = 25;

    std::optional<int> width;
    std::optional<int> height;
    // JPEG at quality 25, at most 48 pixels wide, in standard Base64.
    std::optional<QString> preview;

    // A file that cannot be read gives the empty value.
    static ImageMeta fromFile(const QString &path);
};
