#pragma once

#include "models/now_playing.h"

#include <optional>

// The one radio state of the program, replaced as a whole at every change.
struct RadioState
{
    bool isPlaying = false;
    // A playback is being started, or the player is loading or buffering.
    bool isLoading = false;
    // The last record of the selected station.
    NowPlaying nowPlaying = NowPlaying::defaultRecord();
    // Index into the station table.
    int selectedIndex = 0;

    struct Changes
    {
        std::optional<bool> isPlaying;
        std::optional<bool> isLoading;
        std::optional<NowPlaying> nowPlaying;
        std::optional<int> selectedIndex;
    };

    // Given values replace the old ones, missing ones stay.
    RadioState copyWith(const Changes &changes) const
    {
        RadioState next = *this;
        next.isPlaying = changes.isPlaying.value_or(isPlaying);
        next.isLoading = changes.isLoading.value_or(isLoading);
        if (changes.nowPlaying)
            next.nowPlaying = *changes.nowPlaying;
        next.selectedIndex = changes.selectedIndex.value_or(selectedIndex);
        return next;
    }

    bool operator==(const RadioState &) const = default;
};
