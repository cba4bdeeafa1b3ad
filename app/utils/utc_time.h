#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// An exact instant, kept in microseconds since the Unix epoch. QDateTime stops at milliseconds,
// and the server's times (message times, sync cursors) must round-trip to the microsecond.
class UtcTime
{
public:
    // What a text without a zone means: chat times are UTC, a few other server times local.
    enum class MissingZone { Utc, LocalTime };

    // The Unix epoch.
    UtcTime() = default;

    // ISO-8601: a date, then "T" or a blank and a time with optional seconds and a fraction of up
    // to 6 kept digits, then optionally "Z" or an offset "±hh", "±hhmm", "±hh:mm". A date alone is
    // its midnight. None when the text is anything else or names a date or time that does not exist.
    // `zoneGiven`, when set, learns whether the text named "Z" or an offset.
    static std::optional<UtcTime> parse(QStringView text, MissingZone missingZone = MissingZone::Utc,
                                        bool *zoneGiven = nullptr);
    // The calendar date as the text writes it, in whatever zone it names: for
    // "2026-12-20T00:30:00+01:00" the 20th, where the instant falls on the 19th in UTC. None where
    // parse() gives none.
    static std::optional<QDate> writtenDate(QStringView text);

    static UtcTime fromMicrosecondsSinceEpoch(qint64 microseconds);
    static UtcTime fromMSecsSinceEpoch(qint64 milliseconds);
    static UtcTime now();

    qint64 microsecondsSinceEpoch() const { return m_microseconds; }
    // Rounded down to the millisecond.
    qint64 toMSecsSinceEpoch() const;
    QDateTime toLocalTime() const;

    // "YYYY-MM-DDTHH:MM:SS.mmmZ", with three more digits when the microseconds are not zero.
    QString toIsoString() const;

    auto operator<=>(const UtcTime &) const = default;

private:
    explicit UtcTime(qint64 microseconds) : m_microseconds(microseconds) {}

    qint64 m_microseconds = 0;
};
