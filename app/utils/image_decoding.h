#pragma once

#include <QImage>
#include <QSize>

class QImageReader;

// Reads the reader's picture, turned upright, scaled down to cover `box` (the way a round or
// cropped view shows it) and never up. An empty box, or one with a single side, keeps the
// picture's own proportions. A null image when it cannot be read.
QImage readImageCovering(QImageReader &reader, QSize box);
