/*
 * Square-frame arithmetic in picture pixels. fitted does the clamping that initialFrame and zoomed
 * both end in.
 */
#include "services/crop_geometry.h"

#include <algorithm>
#include <cmath>

namespace CropGeometry {

QRectF initialFrame(QSizeF picture)
{
    // Example: an 800x600 picture gives side 600 at (100, 0).
    const double side = std::min(picture.width(), picture.height());
    return fitted(QRectF((picture.width() - side) / 2, (picture.height() - side) / 2, side, side), picture);
}

QRectF fitted(QRectF wanted, QSizeF picture)
{
    // An empty picture gives a null rect.
    if (picture.isEmpty())
        return {};
    const double largest = std::min(picture.width(), picture.height());
    // In a picture smaller than the minimum, such as 40x50, the frame may shrink to the picture's
    // shorter side, here 40.
    const double smallest = std::min(minimumSide, largest);
    const double side = std::clamp(std::min(wanted.width(), wanted.height()), smallest, largest);
    // Example: 800 wide with side 600 allows x up to 200, so a wanted x of 300 becomes 200.
    const double x = std::clamp(wanted.x(), 0.0, picture.width() - side);
    const double y = std::clamp(wanted.y(), 0.0, picture.height() - side);
    return {x, y, side, side};
}

QRectF zoomed(QRectF frame, double factor, QSizeF picture)
{
    // The negated test also catches NaN; such a factor only refits the frame.
    if (!(factor > 0) || picture.isEmpty())
        return fitted(frame, picture);
    const double largest = std::min(picture.width(), picture.height());
    const double side = std::clamp(frame.width() * factor, std::min(minimumSide, largest), largest);
    QRectF resized(0, 0, side, side);
    // About the centre; against an edge the frame moves back inside.
    resized.moveCenter(frame.center());
    return fitted(resized, picture);
}

int outputSide(QRectF frame)
{
    // Example: width 1500.4 gives 1024, and width 0.3 rounds to 0 and is raised to 1.
    return std::min(maximumOutputSide, std::max(1, static_cast<int>(std::lround(frame.width()))));
}

} // namespace CropGeometry
