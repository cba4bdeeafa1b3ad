#pragma once

class SoundEffectPlayer;

// The one entry of the sound player library, which the sound effects service loads by name.
using CreateSoundEffectPlayer = SoundEffectPlayer *(*)();
inline constexpr char soundPlayerLibrary[] = "lumtra_sound_player";
inline constexpr char soundPlayerEntry[] = "lumtraCreateSoundEffectPlayer";
