#pragma once

#include <QJsonValue>
#include <QStringList>

#include <optional>

// The ids of the events the member attends, from a JSON array of texts, without repeats; none
// when it is no array or any entry is not a text.
std::optional<QStringList> rsvpEventIdsFromJson(const QJsonValue &value);
