#pragma once

#include <QString>

// A playing time: "00:42", and from one hour on "1:02:03" (whole seconds, cut down).
QString formatMediaTime(qint64 milliseconds);
