#pragma once

#include <QByteArray>
#include <QVariantMap>
#include <QVideoFrame>

// A frame of the call page as a video frame: raw `pixels` laid out as `shape` says ("format",
// "width", "height", "layout": one {"offset", "stride"} per plane). An invalid frame for any shape
// that does not match its pixels or is larger than a tile.
QVideoFrame videoFrameFrom(const QVariantMap &shape, const QByteArray &pixels);
