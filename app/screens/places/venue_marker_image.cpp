/*
 * Draws the venue marker as PNG bytes. With a picture, it is decoded at 60 × 60 and clipped to a
 * circle inside a 68 × 68 ringed frame. Otherwise it is a 60 × 60 default of three stacked discs.
 * load chooses between them: no address gives the default at once, and otherwise the picture is
 * fetched and framed. A failed fetch or undecodable bytes fall back to the default.
 */
#include "screens/places/venue_marker_image.h"

#include "api/request_helper.h"
#include "theme/app_theme.h"
#include "utils/png_bytes.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int pictureSide = 60;
constexpr int framedSide = 68;

void disc(QPainter &painter, QPointF centre, double radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

QImage transparentImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the corners outside the discs see-through on the map.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

namespace VenueMarkerImage {

QImage drawDefault()
{
    QImage image = transparentImage(pictureSide);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(pictureSide / 2.0, pictureSide / 2.0);
    // Discs are drawn largest first so each covers the centre of the one before. This leaves a
    // 5-pixel outer ring (30 − 25), a 3-pixel dark ring (25 − 22) and a 22-radius centre.
    disc(painter, centre, 30, AppTheme::primary());
    disc(painter, centre, 25, AppTheme::cameraBackground());
    disc(painter, centre, 22, AppTheme::primary());
    return image;
}

std::optional<QImage> drawWithPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Decoding straight to 60 × 60 avoids holding a full-size picture, and the aspect ratio is not
    // kept.
    reader.setScaledSize(QSize(pictureSide, pictureSide));
    const QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;

    QImage image = transparentImage(framedSide);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPointF centre(framedSide / 2.0, framedSide / 2.0);
    // The 34 radius fills the 68 square. The 32 disc leaves a 2-pixel rim, and the 60-pixel
    // picture (radius 30) leaves a 2-pixel dark ring inside it.
    disc(painter, centre, 34, AppTheme::primary());
    disc(painter, centre, 32, AppTheme::cameraBackground());
    const QRectF square(centre.x() - pictureSide / 2.0, centre.y() - pictureSide / 2.0, pictureSide,
                        pictureSide);
    QPainterPath circle;
    circle.addEllipse(square);
    painter.setClipPath(circle);
    painter.drawImage(square, picture);
    return image;
}

QByteArray png(const QImage &image)
{
    return pngBytes(image);
}

QCoro::Task<QByteArray> load(PictureFetch pictures, std::optional<QString> address)
{
    if (!address)
        co_return png(drawDefault());
    const std::optional<QByteArray> picture = co_await pictures.fetch(QUrl(*address), 5s);
    std::optional<QImage> framed;
    if (picture)
        framed = drawWithPicture(*picture);
    // This covers both a failed fetch and bytes that do not decode to a picture.
    if (!framed)
        qDebug() << "[VenueMarkerImage] default marker";
    co_return png(framed.value_or(drawDefault()));
}

} // namespace VenueMarkerImage
