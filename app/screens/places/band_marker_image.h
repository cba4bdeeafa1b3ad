#pragma once

#include <QByteArray>
#include <QImage>

// The band map's markers: a red disc with rings for a place where the band plays today, a smaller
// grey disc for the others; each with a soft shadow and a note in the middle.
namespace BandMarkerImage {

inline constexpr const char *currentName = "band-loc-current";
inline constexpr const char *otherName = "band-loc-other";

// 76 × 76 for the current marker, 36 × 36 for the other.
QImage draw(bool current);
QByteArray png(bool current);

} // namespace BandMarkerImage
