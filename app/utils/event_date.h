#pragma once

#include "utils/utc_time.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// The start or end of an event as the server writes it: an ISO-8601 day, or day and time. A text
// without a zone names local wall-clock time; a zone fixes the moment. The requests that name an
// event's date write it back in the same sense.
class EventDate
{
public:
    // None when the text is not such a date or names a day or time that does not exist.
    static std::optional<EventDate> parse(QStringView text);

    UtcTime moment() const { return m_moment; }
    QDateTime toLocalTime() const { return m_moment.toLocalTime(); }
    bool zoned() const { return m_zoned; }

    // Milliseconds always; a zoned value as UTC with "Z", a local one as local time without zone.
    QString toIsoText() const;

    bool operator==(const EventDate &) const = default;

private:
    EventDate(UtcTime moment, bool zoned) : m_moment(moment), m_zoned(zoned) {}

    UtcTime m_moment;
    bool m_zoned = false;
};
