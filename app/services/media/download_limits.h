#pragma once

#include <QtGlobal>

// The largest files the program downloads from links that other members post: a link to a
// huge file must not fill the memory or the disk of every client that shows it.
namespace DownloadLimits {

inline constexpr qint64 avatarBytes = 10 * 1024 * 1024;
inline constexpr qint64 mediaBytes = 200 * 1024 * 1024;
// A picture a view loads: larger bodies are cut off and the view shows its fallback.
inline constexpr qint64 pictureBytes = 25 * 1024 * 1024;
// The largest image the decoder builds (QImageReader's allocation limit), in MiB: a small file can
// claim a huge image (5600 × 5600 is 120 MiB). Views decode at the size they show, far below it.
inline constexpr int decodedPictureMiB = 64;

} // namespace DownloadLimits
