/*
 * Finds the attendee count under three keys in turn and takes the first one that is neither
 * missing nor null.
 */
#include "models/rsvp_count.h"

#include <cmath>
#include <limits>

std::optional<int> rsvpCountFromJson(const QJsonObject &body)
{
    for (const char *key : {"count", "attendee_count", "attendees_count"}) {
        const QJsonValue value = body.value(QLatin1StringView(key));
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isDouble())
            return std::nullopt;
        const double number = std::trunc(value.toDouble());
        // The check runs after truncation: 12.7 gives 12, and -0.5 gives -0, which passes as 0.
        // -1.2 gives -1 and fails.
        if (!std::isfinite(number) || number < 0 || number > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(number);
    }
    return 0;
}
