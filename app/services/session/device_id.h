#pragma once

#include <QString>

class Preferences;

// This installation's id, sent with every sign-in call and kept across sign-outs.
namespace DeviceId {
// The stored "device_id" as it is, even when empty; without one a new random UUID (version 4,
// lower case with hyphens) is stored and returned.
QString obtain(Preferences &preferences);
} // namespace DeviceId
