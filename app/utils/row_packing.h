#pragma once

#include <QList>
#include <QRectF>

// Tiles of the given aspect ratios (width / height), in this order, packed into rows of equal
// height from the top of a `width` × `height` area. The row count is the best of up to three
// around an estimate: the one whose rows' natural widths miss the width least (ties go to fewer
// rows). Every row spans the full width, its tiles stretched or squeezed sideways; a row beyond
// the last tile stays empty. Nothing for no tiles or an empty area.
QList<QRectF> packRows(const QList<double> &ratios, double width, double height);
