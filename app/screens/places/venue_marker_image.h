#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

#include "services/media/picture_fetch.h"

// The venue map's marker: the venue's picture in a red-rimmed circle, or red and black rings
// where there is no picture to be had.
namespace VenueMarkerImage {

inline constexpr const char *name = "loc-marker";

// 60 × 60: red, black and red discs.
QImage drawDefault();
// 68 × 68: the picture in `bytes` cut to a circle inside a red rim; none when it is no picture.
std::optional<QImage> drawWithPicture(const QByteArray &bytes);
QByteArray png(const QImage &image);

// The marker for the picture at `address` (fetched without extra headers, 5 s, status 200 only),
// or the default marker without one or on any failure.
QCoro::Task<QByteArray> load(PictureFetch pictures, std::optional<QString> address);

} // namespace VenueMarkerImage
