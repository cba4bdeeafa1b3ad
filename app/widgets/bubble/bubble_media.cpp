/*
 * Sizes picture boxes and image grids. Ratios are clamped, and a grid shows at most four tiles
 * plus a count of the rest.
 */
#include "widgets/bubble/bubble_media.h"

#include <algorithm>

double imageAspectRatio(std::optional<qint64> width, std::optional<qint64> height)
{
    constexpr double narrowest = 0.5;
    constexpr double widest = 1.8;
    if (!width || !height || *height == 0)
        return 1.0;
    // 4000 by 1000 gives 4.0, which is clamped to 1.8.
    return std::clamp(double(*width) / double(*height), narrowest, widest);
}

ImageGridLayout imageGridLayout(qsizetype count)
{
    ImageGridLayout layout;
    // A negative count gives 0 tiles. Six pictures give 4 tiles and "+2".
    layout.tiles = int(std::min<qsizetype>(std::max<qsizetype>(count, 0), ImageGridLayout::maxTiles));
    if (count > ImageGridLayout::maxTiles)
        layout.overflowLabel = QStringLiteral("+%1").arg(count - ImageGridLayout::maxTiles);
    return layout;
}
