/*
 * Turns the filtered content into rows in display order: the past hint or past section, the
 * upcoming section or the empty note, the bands section and the closing space. Keys are fixed for
 * single rows and prefixed ids for cards, so the same event listed as past and upcoming still has
 * two distinct keys.
 */
#include "screens/events/events_list_row.h"

namespace {

EventsListRow header(EventsListRow::Kind kind, const QString &key, qsizetype count)
{
    return {.kind = kind, .key = key, .count = static_cast<int>(count)};
}

void appendEvents(QList<EventsListRow> &rows, const QString &prefix, const QList<Event> &events)
{
    for (const Event &event : events)
        rows.append({.kind = EventsListRow::Kind::Event, .key = prefix + event.id, .event = event});
}

} // namespace

QList<EventsListRow> eventsListRows(const EventsListContent &content)
{
    QList<EventsListRow> rows;
    // The past section needs past events at hand; with none loaded but more expected, the hint
    // takes its place.
    const bool pastShown = content.showPast && !content.past.isEmpty();
    if (content.showPast && content.past.isEmpty() && content.hasMorePast)
        rows.append({.kind = EventsListRow::Kind::PastHint, .key = QStringLiteral("hint")});
    if (pastShown) {
        rows.append(
            header(EventsListRow::Kind::PastHeader, QStringLiteral("past-header"), content.past.size()));
        appendEvents(rows, QStringLiteral("past:"), content.past);
    }
    if (!content.upcoming.isEmpty()) {
        rows.append(header(EventsListRow::Kind::EventsHeader, QStringLiteral("events-header"),
                           content.upcoming.size()));
        appendEvents(rows, QStringLiteral("event:"), content.upcoming);
    } else if (!pastShown) {
        rows.append({.kind = EventsListRow::Kind::NoEvents, .key = QStringLiteral("empty")});
    }
    if (!content.bands.isEmpty()) {
        rows.append(
            header(EventsListRow::Kind::BandsHeader, QStringLiteral("bands-header"), content.bands.size()));
        for (const Band &band : content.bands)
            rows.append(
                {.kind = EventsListRow::Kind::Band, .key = QStringLiteral("band:") + band.id, .band = band});
    }
    // Always last, so the list has at least one row even with no content.
    rows.append({.kind = EventsListRow::Kind::EndSpace, .key = QStringLiteral("end")});
    return rows;
}
