#pragma once

#include <QRectF>
#include <QSizeF>

// Where the square crop frame may sit on a picture, in the picture's own pixels.
namespace CropGeometry {

// The frame never gets smaller than this, unless the picture itself is smaller.
inline constexpr double minimumSide = 64;
// The cropped picture is at most this many pixels square.
inline constexpr int maximumOutputSide = 1024;

// The largest square centred on the picture.
QRectF initialFrame(QSizeF picture);
// The frame nearest to `wanted` that is square (the shorter side wins), no smaller than the
// minimum, no larger than the picture's shorter side, and wholly inside the picture.
QRectF fitted(QRectF wanted, QSizeF picture);
// The frame grown (`factor` > 1) or shrunk about its centre, then fitted.
QRectF zoomed(QRectF frame, double factor, QSizeF picture);
// The side of the written picture for `frame`.
int outputSide(QRectF frame);

} // namespace CropGeometry
