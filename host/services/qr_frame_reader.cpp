/*
 * Reads QR codes from a video frame with ZXing. A frame whose luma or packed RGB layout is known
 * is mapped and read in place; any other frame is first converted to an 8-bit grey image. Results
 * are ordered by how close each code's centre lies to the frame's centre, and only valid ones give
 * their UTF-8 text. An exception while reading is logged and gives an empty list.
 */
#include "services/qr_frame_reader.h"

// Results hand out their text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QDebug>
#include <QImage>
#include <QVideoFrame>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {

ZXing::Results readImage(const ZXing::ImageView &view)
{
    // Only QR codes are sought; trying harder and trying rotations cost time per frame but also
    // find codes that are turned or hard to read.
    const auto hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true).setTryRotate(true);
    return ZXing::ReadBarcodes(view, hints);
}

// Tells ZXing the byte order of a packed 32-bit pixel; alpha and padding bytes are both ignored,
// so premultiplied and X formats share one layout.
std::optional<ZXing::ImageFormat> packedFormat(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
        return ZXing::ImageFormat::BGRX;
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        return ZXing::ImageFormat::XRGB;
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        return ZXing::ImageFormat::RGBX;
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        return ZXing::ImageFormat::XBGR;
    default:
        return std::nullopt;
    }
}

// Where the luma of a YUV frame lies: its first byte in plane 0 and the distance between samples.
struct LumaLayout
{
    int offset = 0;
    int pixelStride = 1;
};

std::optional<LumaLayout> lumaLayout(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
    case QVideoFrameFormat::Format_Y8:
        // These formats keep full-resolution luma as plane 0 with one byte per pixel, so it can be
        // read directly.
        return LumaLayout{};
    case QVideoFrameFormat::Format_YUYV:
        // YUYV interleaves Y0 U Y1 V, so luma is every second byte starting at 0; in UYVY it
        // starts at byte 1.
        return LumaLayout{.offset = 0, .pixelStride = 2};
    case QVideoFrameFormat::Format_UYVY:
        return LumaLayout{.offset = 1, .pixelStride = 2};
    default:
        return std::nullopt;
    }
}

ZXing::Results readMapped(const QVideoFrame &frame)
{
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const int width = frame.width();
    const int height = frame.height();
    if (const auto luma = lumaLayout(format)) {
        // Rows advance by bytesPerLine, which can include padding beyond width × pixelStride.
        const ZXing::ImageView view(frame.bits(0) + luma->offset, width, height, ZXing::ImageFormat::Lum,
                                    frame.bytesPerLine(0), luma->pixelStride);
        return readImage(view);
    }
    if (const auto packed = packedFormat(format))
        return readImage(ZXing::ImageView(frame.bits(0), width, height, *packed, frame.bytesPerLine(0)));
    return {};
}

ZXing::Results readFrame(const QVideoFrame &frame)
{
    const bool direct = lumaLayout(frame.pixelFormat()) || packedFormat(frame.pixelFormat());
    if (direct) {
        QVideoFrame mapped(frame);
        if (!mapped.map(QVideoFrame::ReadOnly))
            return {};
        ZXing::Results results = readMapped(mapped);
        // Unmapped only after reading, since the view points into the mapped bytes.
        mapped.unmap();
        return results;
    }
    // Any other layout (or a frame in video memory) is converted once, in grey.
    const QImage grey = frame.toImage().convertToFormat(QImage::Format_Grayscale8);
    // A frame that toImage cannot convert gives a null image and no codes.
    if (grey.isNull())
        return {};
    return readImage(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                      int(grey.bytesPerLine())));
}

// Averages the four corners to find the code's centre; for example, corners (0,0), (10,0), (10,10)
// and (0,10) in a 640×480 frame average to (5,5), about 393 pixels from (320,240).
double distanceFromCentre(const ZXing::Result &result, double centreX, double centreY)
{
    double x = 0;
    double y = 0;
    for (const ZXing::PointI &corner : result.position()) {
        x += corner.x;
        y += corner.y;
    }
    return std::hypot(x / 4 - centreX, y / 4 - centreY);
}

} // namespace

QStringList readQrCodes(const QVideoFrame &frame)
{
    // Invalid or empty frames are turned away before any mapping.
    if (!frame.isValid() || frame.width() <= 0 || frame.height() <= 0)
        return {};
    ZXing::Results results;
    try {
        results = readFrame(frame);
    } catch (const std::exception &error) {
        qDebug().noquote() << "[QrFrameReader] cannot read a frame:" << error.what();
        return {};
    }
    const double centreX = frame.width() / 2.0;
    const double centreY = frame.height() / 2.0;
    // The stable sort keeps ZXing's order among codes that lie at equal distance.
    std::stable_sort(results.begin(), results.end(), [&](const ZXing::Result &a, const ZXing::Result &b) {
        return distanceFromCentre(a, centreX, centreY) < distanceFromCentre(b, centreX, centreY);
    });
    QStringList texts;
    for (const ZXing::Result &result : results) {
        // Invalid results are dropped only here, after sorting, so they never reach the texts.
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    }
    return texts;
}
