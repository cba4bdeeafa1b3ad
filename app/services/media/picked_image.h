#pragma once

#include <QByteArray>
#include <QString>

// The limits the image picker applies to a picked picture: larger than 1600 pixels on either
// side, a copy fitted into 1600 x 1600 is sent instead, in the picture's own format.
// Both functions read or write files: call them off the UI thread.
namespace PickedImage {

inline constexpr int maxSide = 1600;
inline constexpr int jpegQuality = 85;

// The format for a smaller copy, or empty when the picture is used as it is: small enough,
// not decodable, or GIF, WebP or HEIC (kept whole, animation and all).
QByteArray formatToShrink(const QString &path);

// Writes `source` fitted into maxSide x maxSide to `target` in `format`; false on any failure.
bool writeShrunk(const QString &source, const QString &target, const QByteArray &format);

} // namespace PickedImage
