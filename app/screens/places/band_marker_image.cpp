/*
 * Paints the two band marker images with QPainter and encodes them as PNG bytes for the map. Each
 * marker is a blurred shadow layer, a filled disc with a faint white rim and a centred note glyph.
 * The current marker adds two translucent outer rings.
 */
#include "screens/places/band_marker_image.h"

#include "theme/app_theme.h"
#include "utils/image_blur.h"
#include "utils/png_bytes.h"

#include <QPainter>

namespace {

constexpr double currentRadius = 26;
constexpr double otherRadius = 18;

void ring(QPainter &painter, QPointF centre, double radius, QColor color, double width)
{
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

namespace BandMarkerImage {

QImage draw(bool current)
{
    const double r = current ? currentRadius : otherRadius;
    // The current marker gets 12 px of margin for its rings: 2 × (26 + 12) = 76. The other marker
    // is just its disc: 2 × 18 = 36.
    const int side = int(current ? 2 * (r + 12) : 2 * r);
    const QColor color = current ? AppTheme::primary() : AppTheme::mapMarkerOther();
    const QPointF centre(side / 2.0, side / 2.0);

    // The shadow sits 2 px below the disc on its own layer, so the blur softens only the shadow.
    QImage shadow(side, side, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(Qt::black, 0.45));
        painter.drawEllipse(centre + QPointF(0, 2), r, r);
    }

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (current) {
        ring(painter, centre, side / 2.0 - 1, withAlpha(color, 0.18), 7);
        ring(painter, centre, side / 2.0 - 5, withAlpha(color, 0.55), 3.5);
    }
    // Drawn after the rings but before the disc, so the disc covers most of the shadow.
    painter.drawImage(0, 0, gaussianBlurred(shadow, 5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, r, r);
    ring(painter, centre, r, withAlpha(Qt::white, 0.2), 1.5);
    QFont font;
    font.setPixelSize(int(0.85 * r));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QStringLiteral("♪"));
    painter.end();
    return image;
}

QByteArray png(bool current)
{
    return pngBytes(draw(current));
}

} // namespace BandMarkerImage
