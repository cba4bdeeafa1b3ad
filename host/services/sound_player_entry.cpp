/*
 * Exports the C factory that is looked up by name; the caller owns each player.
 */
#include "services/sound_player_entry.h"

#include "services/media_sound_effect_player.h"

extern "C" Q_DECL_EXPORT SoundEffectPlayer *lumtraCreateSoundEffectPlayer()
{
    return new MediaSoundEffectPlayer;
}
