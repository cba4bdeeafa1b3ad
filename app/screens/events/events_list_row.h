#pragma once

#include "models/band.h"
#include "models/event.h"

#include <QList>
#include <QString>

// One row of the events list, top to bottom: the hint for past events, section headers, event
// and band cards, the empty note and the space at the end.
struct EventsListRow
{
    enum class Kind { PastHint, PastHeader, EventsHeader, BandsHeader, Event, NoEvents, Band, EndSpace };

    Kind kind = Kind::EndSpace;
    // Tells rows apart across updates, so rows that stay keep their place in the view.
    QString key;
    // A header's count.
    int count = 0;
    ::Event event;
    ::Band band;

    bool operator==(const EventsListRow &) const = default;
};

// What the list shows once both holders have answered; the lists are filtered already.
struct EventsListContent
{
    bool showPast = false;
    bool hasMorePast = false;
    QList<Event> past;
    QList<Event> upcoming;
    QList<Band> bands;
};

QList<EventsListRow> eventsListRows(const EventsListContent &content);
