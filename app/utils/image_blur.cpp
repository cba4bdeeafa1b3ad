/*
 * Blurs by copying the image into a flat premultiplied pixel buffer, running three box blurs as a
 * row pass and then a column pass each, and copying the result back. Averaging premultiplied
 * values keeps fully transparent pixels from bleeding their colour into the blur.
 */
#include "utils/image_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The widths of three boxes whose run matches a Gaussian of `sigma`.
std::array<int, 3> boxSizes(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // Box widths must be odd so that each box centres on its pixel.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double mIdeal =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4);
    // For sigma 2, ideal is √17≈4.12, so lower is 3 (4 is even) and upper is 5. mIdeal is
    // (48−27−36−9)/(−16)=1.5, which rounds to 2, giving boxes 3, 3, 5.
    const int m = int(std::round(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < passes; ++i)
        sizes[i] = i < m ? lower : upper;
    return sizes;
}

// One box pass along rows (`step` 1) or columns (`step` width) over premultiplied ARGB.
void boxPass(const std::vector<QRgb> &from, std::vector<QRgb> &to, int lines, int length, int lineStep,
             int step, int radius)
{
    const double scale = 1.0 / (2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        const int base = line * lineStep;
        // Indices outside the line clamp to the edge pixel, which repeats the outer pixels.
        const auto at = [&](int i) { return from[base + std::clamp(i, 0, length - 1) * step]; };
        std::array<double, 4> sum{};
        // Primes the sum with the window for i = −1 (from −radius−1 to radius−1), so the first
        // add-and-drop step yields the window [−radius, radius] for pixel 0.
        for (int i = -radius - 1; i < radius; ++i) {
            const QRgb pixel = at(i);
            sum[0] += qAlpha(pixel), sum[1] += qRed(pixel), sum[2] += qGreen(pixel), sum[3] += qBlue(pixel);
        }
        for (int i = 0; i < length; ++i) {
            const QRgb in = at(i + radius);
            const QRgb out = at(i - radius - 1);
            sum[0] += qAlpha(in) - qAlpha(out);
            sum[1] += qRed(in) - qRed(out);
            sum[2] += qGreen(in) - qGreen(out);
            sum[3] += qBlue(in) - qBlue(out);
            // qRgba takes alpha last, while `sum` keeps alpha first.
            to[base + i * step] = qRgba(int(std::lround(sum[1] * scale)), int(std::lround(sum[2] * scale)),
                                        int(std::lround(sum[3] * scale)), int(std::lround(sum[0] * scale)));
        }
    }
}

} // namespace

QImage gaussianBlurred(const QImage &image, double sigma)
{
    if (image.isNull() || sigma <= 0)
        return image;
    // The conversion gives a 32-bit premultiplied layout whose scan lines read directly as QRgb.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = result.width();
    const int height = result.height();
    std::vector<QRgb> pixels(size_t(width) * size_t(height));
    // Rows are copied one at a time because a scan line may be padded beyond `width` pixels.
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(result.constScanLine(y));
        std::copy(line, line + width, pixels.begin() + ptrdiff_t(y) * width);
    }
    std::vector<QRgb> scratch(pixels.size());
    for (const int box : boxSizes(sigma)) {
        const int radius = (box - 1) / 2;
        boxPass(pixels, scratch, height, width, width, 1, radius);
        // The row pass writes into scratch and the column pass writes back, so `pixels` holds each
        // finished box before the next one starts.
        boxPass(scratch, pixels, width, height, 1, width, radius);
    }
    for (int y = 0; y < height; ++y)
        std::copy(pixels.begin() + ptrdiff_t(y) * width, pixels.begin() + ptrdiff_t(y + 1) * width,
                  reinterpret_cast<QRgb *>(result.scanLine(y)));
    return result;
}
