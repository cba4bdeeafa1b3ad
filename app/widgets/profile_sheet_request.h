#pragma once

#include <QString>

#include <functional>
#include <optional>

// What a page hands to the member profile sheet.
struct ProfileSheetRequest
{
    // The name the caller knows.
    QString displayName;
    // A location to come back to; may be empty.
    QString returnTo;
    QString userId;
    std::optional<QString> avatarUrl;
    // The signed-in user's id as the caller knows it.
    std::optional<QString> myUserId;
    // One line under the name.
    std::optional<QString> subtitle;
};

// Shows the sheet above the whole window.
using ProfileSheetOpener = std::function<void(ProfileSheetRequest)>;
