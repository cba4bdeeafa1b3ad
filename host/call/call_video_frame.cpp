/*
 * Turns a named pixel format, a size and a per-plane offset and stride layout into a QVideoFrame.
 * Each plane is copied row by row from the received bytes into the frame's own line layout.
 * pixelFormat maps the page's format names to Qt formats with per-plane byte widths. An unknown,
 * oversized, odd-sized 4:2:0 or out-of-bounds shape yields an invalid frame.
 */
#include "call_video_frame.h"

#include "call_picture_socket.h"

#include <QList>
#include <QVideoFrameFormat>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

struct Plane
{
    // Bytes per pixel within this plane: 2 for NV12's interleaved chroma plane.
    int bytesPerPixel;
    // The chroma planes of the 4:2:0 formats have half the width and height.
    bool halved;
};

struct PixelFormat
{
    QVideoFrameFormat::PixelFormat format;
    QList<Plane> planes;
};

// An unknown name gives no format, which videoFrameFrom turns into an invalid frame.
std::optional<PixelFormat> pixelFormat(const QString &name)
{
    using F = QVideoFrameFormat;
    if (name == QLatin1StringView("I420"))
        return PixelFormat{F::Format_YUV420P, {{1, false}, {1, true}, {1, true}}};
    if (name == QLatin1StringView("NV12"))
        return PixelFormat{F::Format_NV12, {{1, false}, {2, true}}};
    if (name == QLatin1StringView("RGBA"))
        return PixelFormat{F::Format_RGBA8888, {{4, false}}};
    if (name == QLatin1StringView("RGBX"))
        return PixelFormat{F::Format_RGBX8888, {{4, false}}};
    if (name == QLatin1StringView("BGRA"))
        return PixelFormat{F::Format_BGRA8888, {{4, false}}};
    if (name == QLatin1StringView("BGRX"))
        return PixelFormat{F::Format_BGRX8888, {{4, false}}};
    return std::nullopt;
}

} // namespace

QVideoFrame videoFrameFrom(const QVariantMap &shape, const QByteArray &pixels)
{
    const std::optional<PixelFormat> format = pixelFormat(shape.value(QStringLiteral("format")).toString());
    const int width = shape.value(QStringLiteral("width")).toInt();
    const int height = shape.value(QStringLiteral("height")).toInt();
    const QVariantList layout = shape.value(QStringLiteral("layout")).toList();
    // The layout must list exactly one entry per plane: three for I420, two for NV12 and one for
    // the packed RGB formats.
    if (!format || width < 1 || height < 1 || width > CallPictureSocket::largestSide ||
        height > CallPictureSocket::largestSide || layout.size() != format->planes.size())
        return {};
    const bool halved = std::any_of(format->planes.begin(), format->planes.end(),
                                    [](const Plane &plane) { return plane.halved; });
    // Halved planes need even sizes: a width of 321 would give 160-pixel chroma rows that miss the
    // last column.
    if (halved && (width % 2 != 0 || height % 2 != 0))
        return {};
    QVideoFrame frame(QVideoFrameFormat(QSize(width, height), format->format));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    bool fits = true;
    for (int index = 0; index < layout.size() && fits; ++index) {
        const Plane plane = format->planes.at(index);
        // For I420 at 640x480, plane 0 copies 480 rows of 640 bytes and planes 1 and 2 copy 240
        // rows of 320 bytes; NV12's second plane copies 240 rows of 640 bytes.
        const qsizetype rowBytes = qsizetype(plane.halved ? width / 2 : width) * plane.bytesPerPixel;
        const qsizetype rows = plane.halved ? height / 2 : height;
        const QVariantMap entry = layout.at(index).toMap();
        const qsizetype offset = entry.value(QStringLiteral("offset")).toLongLong();
        const qsizetype stride = entry.value(QStringLiteral("stride")).toLongLong();
        // The frame's line length may exceed the row width, so rows are copied one at a time
        // rather than as one block.
        const qsizetype line = frame.bytesPerLine(index);
        // Offset and stride within the pixels first: their product with the rows cannot overflow then.
        fits = offset >= 0 && offset <= pixels.size() && stride >= rowBytes && stride <= pixels.size() &&
               offset + stride * (rows - 1) + rowBytes <= pixels.size() && line >= rowBytes &&
               line * (rows - 1) + rowBytes <= frame.mappedBytes(index);
        for (qsizetype row = 0; fits && row < rows; ++row)
            std::memcpy(frame.bits(index) + row * line, pixels.constData() + offset + row * stride,
                        size_t(rowBytes));
    }
    // Once the frame is mapped it is always unmapped; a plane that did not fit discards the whole
    // frame as invalid.
    frame.unmap();
    return fits ? frame : QVideoFrame();
}
