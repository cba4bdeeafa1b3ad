#pragma once

#include <QString>

// What the radio does right now, as the views show it.
struct RadioState
{
    bool isPlaying = false;
    bool isLoading = false;
    // The artwork of what is on air; empty when there is none.
    QString artUrl;

    bool operator==(const RadioState &) const = default;
};
