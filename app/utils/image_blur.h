#pragma once

#include <QImage>

// The picture blurred as a Gaussian of `sigma` pixels would, by three box blurs in a row (edges
// repeat their outer pixels). Qt 6.4 has no blur effect of its own for Qt Quick.
QImage gaussianBlurred(const QImage &image, double sigma);
