#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// The travel map's marker: up to three members side by side, each as an avatar or an initial in
// a white ring, and the emoji of the journey after them.
namespace TravelMarkerImage {

inline constexpr int height = 92;
inline constexpr int memberStep = 27;
inline constexpr int ringRadius = 36;
inline constexpr int avatarRadius = 33;
inline constexpr int emojiSize = 56;
inline constexpr int maxMembers = 3;

struct Member
{
    QString displayName;
    // Null: the initial stands in.
    QImage avatar;
};

// Where the emoji's left edge sits for `count` members shown.
int emojiLeft(qsizetype count);
// 92 pixels high, as wide as the members and the emoji need.
QImage draw(QList<Member> members, const QString &emoji);

} // namespace TravelMarkerImage
