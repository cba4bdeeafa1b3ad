/*
 * Formats elapsed seconds as zero-padded minutes and seconds; negative input counts as zero.
 */
#include "utils/recording_elapsed.h"

#include <algorithm>

QString recordingElapsedText(int seconds)
{
    const int counted = std::max(seconds, 0);
    return QStringLiteral("%1:%2")
        .arg(counted / 60, 2, 10, QLatin1Char('0'))
        .arg(counted % 60, 2, 10, QLatin1Char('0'));
}
