#pragma once

#include <QJsonObject>

#include <optional>

// An event's attendee count: the first of "count", "attendee_count" and "attendees_count" that
// holds a number, cut to a whole number; 0 when none does. None when one holds anything else, or
// a number no count can be.
std::optional<int> rsvpCountFromJson(const QJsonObject &body);
