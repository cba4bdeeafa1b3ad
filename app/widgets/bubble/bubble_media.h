#pragma once

#include <QString>

#include <optional>

// The width-to-height ratio of a single picture's box: the picture's own, 1 when a side is
// unknown or the height 0, kept within 0.5..1.8.
double imageAspectRatio(std::optional<qint64> width, std::optional<qint64> height);

// The tiles of an image grid for a run of `count` pictures.
struct ImageGridLayout
{
    static constexpr int maxTiles = 4;

    int tiles = 0;
    // "+N" on the last tile when more pictures than tiles; empty otherwise.
    QString overflowLabel;
};

ImageGridLayout imageGridLayout(qsizetype count);
