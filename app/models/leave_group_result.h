#pragma once

#include <QString>

#include <optional>

// The outcome of leaving a group.
struct LeaveGroupResult
{
    bool ok = false;
    // A text for the user.
    QString message;
    // The HTTP status, 401 without a session token, none when no answer arrived.
    std::optional<int> statusCode;

    bool operator==(const LeaveGroupResult &) const = default;
};
