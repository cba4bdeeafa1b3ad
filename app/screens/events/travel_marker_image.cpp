/*
 * Paints one travel-map marker into a transparent image: up to three members drawn left to right
 * as overlapping white-ringed circles, each holding either the avatar clipped to a circle or a
 * coloured disc with the initial, followed by the emoji. `emojiLeft` and `draw` share the same
 * spacing, so the emoji always starts just past the last member's circle.
 */
#include "screens/events/travel_marker_image.h"

#include "theme/app_theme.h"
#include "utils/initials.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int margin = 6;

void disc(QPainter &painter, QPointF centre, double radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

void drawMember(QPainter &painter, QPointF centre, const TravelMarkerImage::Member &member)
{
    using namespace TravelMarkerImage;
    // The 36-pixel white disc sits under the 33-pixel avatar circle and shows as a 3-pixel ring
    // around it.
    disc(painter, centre, ringRadius, Qt::white);
    const QRectF inner(centre.x() - avatarRadius, centre.y() - avatarRadius, 2 * avatarRadius,
                       2 * avatarRadius);
    if (!member.avatar.isNull()) {
        QPainterPath circle;
        circle.addEllipse(inner);
        // The clip is saved and restored so that it does not carry over to the next member or to
        // the emoji.
        painter.save();
        painter.setClipPath(circle);
        painter.drawImage(inner, member.avatar);
        painter.restore();
        return;
    }
    disc(painter, centre, avatarRadius, AppTheme::mapMarkerInitial());
    const QString initial = initialOf(member.displayName.trimmed());
    QFont font(AppTheme::fontFamily());
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // A name with no initial, empty or blank once trimmed, shows "?".
    painter.drawText(inner, Qt::AlignCenter, initial.isEmpty() ? QStringLiteral("?") : initial);
}

} // namespace

namespace TravelMarkerImage {

int emojiLeft(qsizetype count)
{
    // The last member's circle ends at (count − 1) × 27 + 66. For example, three members give 2 ×
    // 27 + 66 + 6 = 126, one gives 72, and none gives only the margin of 6.
    return count == 0 ? margin : int(count - 1) * memberStep + 2 * avatarRadius + margin;
}

QImage draw(QList<Member> members, const QString &emoji)
{
    // Members past the third are dropped, so the width and the emoji position never account for
    // more than three.
    if (members.size() > maxMembers)
        members.resize(maxMembers);
    QFont emojiFont;
    emojiFont.setPixelSize(emojiSize);
    const QFontMetricsF metrics(emojiFont);
    const QRectF emojiBox(0, 0, metrics.horizontalAdvance(emoji), metrics.height());
    const int left = emojiLeft(members.size());
    // The width is rounded up so the emoji is never cut off. For example, three members and an
    // emoji 56 pixels wide give ceil(126 + 56 + 6) = 188.
    const int width = int(std::ceil(left + emojiBox.width() + margin));

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    for (qsizetype i = 0; i < members.size(); ++i)
        drawMember(painter, QPointF(double(i) * memberStep + avatarRadius, height / 2.0), members.at(i));
    painter.setFont(emojiFont);
    painter.setPen(Qt::white);
    painter.drawText(emojiBox.translated(left, (height - emojiBox.height()) / 2),
                     Qt::AlignLeft | Qt::AlignVCenter, emoji);
    painter.end();
    return image;
}

} // namespace TravelMarkerImage
