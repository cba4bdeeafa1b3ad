/*
 * Wraps a parsed moment together with whether its text carried a zone, so toIsoText can write it
 * back either as a UTC instant or as local wall-clock time.
 */
#include "utils/event_date.h"

std::optional<EventDate> EventDate::parse(QStringView text)
{
    bool zoned = false;
    // A text without a zone is read as local time, and the parser reports through `zoned` whether
    // a zone was given.
    const std::optional<UtcTime> moment = UtcTime::parse(text, UtcTime::MissingZone::LocalTime, &zoned);
    if (!moment)
        return std::nullopt;
    return EventDate(*moment, zoned);
}

QString EventDate::toIsoText() const
{
    static const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    const qint64 milliseconds = m_moment.toMSecsSinceEpoch();
    // The "Z" suffix marks UTC, while a local value is written without a zone, the same way it was
    // read.
    if (m_zoned)
        return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(format) + u'Z';
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).toString(format);
}
