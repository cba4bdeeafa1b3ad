#pragma once

#include <QByteArray>
#include <QImage>

// `image` encoded as PNG.
QByteArray pngBytes(const QImage &image);
