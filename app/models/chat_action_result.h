#pragma once

#include <QString>

#include <optional>

// The outcome of deleting a message.
struct ChatActionResult
{
    bool ok = false;
    // The HTTP status, 401 without a session token, none when no answer arrived.
    std::optional<int> statusCode;
    // The server answered that the user may not do it (403).
    bool forbidden = false;
    // A text for the user.
    std::optional<QString> error;

    bool operator==(const ChatActionResult &) const = default;
};
