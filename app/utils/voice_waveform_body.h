#pragma once

#include <QList>
#include <QString>

// The body of a voice message: at most 100 levels as a JSON array, each rounded to two decimals
// (halves away from zero) and written with a decimal point ("0.0", "0.25", "1.0"), separated by
// "," without blanks; "[]" for no levels. More than 100 levels become 100 means over ranges of
// n / 100 levels, neighbours sharing the level where a range boundary falls inside it. Written by
// hand: a JSON writer would print whole values as "0" and "1".
QString voiceWaveformBody(const QList<double> &levels);
