#pragma once

#include "models/event.h"
#include "utils/json_fields.h"

#include <QString>

#include <optional>

// The event a request card names, as the card's record carries it.
struct CardEvent
{
    QString id;
    std::optional<QString> slug;
    QString title = QStringLiteral("Event");
    std::optional<QString> flyerUrl;
    // ISO-8601 day, or day and time, as sent.
    std::optional<QString> date;
    std::optional<QString> locationName;
    std::optional<QString> locationCity;

    // From a card message's body (camel-case keys).
    static CardEvent fromBody(const JsonFields &fields);
    // From a row of the server's lists (snake-case keys).
    static CardEvent fromRow(const JsonFields &fields);

    // The slug when it is not blank, else the id; empty when the card names no event.
    QString slugOrId() const;

    // The reduced event the card shows: no bands, every field the card does not carry left out.
    Event toEvent() const;
};
