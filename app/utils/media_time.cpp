/*
 * Formats a playing time and clamps negative input to zero.
 */
#include "utils/media_time.h"

#include <algorithm>

QString formatMediaTime(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // 3723000 ms is 3723 s, which gives 1 hour, (3723/60)%60=2 minutes and 3 seconds, so
    // "1:02:03". The hour field has no padding.
    return hours >= 1 ? QString::number(hours) + QLatin1Char(':') + minutesSeconds : minutesSeconds;
}
