#pragma once

class CallRoom;

// The entry of the call library, which the call client loads by name with its first room: Qt
// WebEngine stays out of the start.
using CreateCallRoom = CallRoom *(*)();
inline constexpr char callRoomLibrary[] = "lumtra_call_rooms";
inline constexpr char callRoomEntry[] = "lumtraCreateCallRoom";
