#pragma once

#include "test_server.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QRect>

// The part of the map's area painted in the test tiles' colours: the two checker tones, the grid
// line and the blends between them.
inline double tileShare(const QImage &image, QRect area)
{
    area = area.intersected(image.rect());
    int tiles = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            if (c.red() >= 0x18 && c.red() <= 0x44 && c.green() >= 0x27 && c.green() <= 0x63 &&
                c.blue() >= 0x35 && c.blue() <= 0x7d && c.blue() > c.red())
                ++tiles;
        }
    }
    return all ? double(tiles) / all : 0;
}

// How many of the double's map answers under `prefix` (tiles, sprite, glyphs) went out with 200.
inline int servedMapAnswers(TestServer &server, const QString &prefix)
{
    int count = 0;
    for (const QJsonValue &request : server.requests()) {
        if (request[QStringLiteral("path")].toString().startsWith(prefix) &&
            request[QStringLiteral("status")].toInt() == 200)
            ++count;
    }
    return count;
}
