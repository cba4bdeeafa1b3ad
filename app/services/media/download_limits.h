#pragma once

#include <QtGlobal>

// The largest files the program downloads from links that other members post: a link to a
// huge file must not fill the memory or the disk of every client that shows it.
namespace DownloadLimits {

inline constexpr qint64 avatarBytes = 10 * 1024 * 1024;
inline constexpr qint64 mediaBytes = 200 * 1024 * 1024;

} // namespace DownloadLimits
