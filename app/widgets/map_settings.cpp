/*
 * Two presets; fields left unnamed keep the struct's defaults, so gestures stay on.
 */
#include "widgets/map_settings.h"

MapSettings MapSettings::standard()
{
    return {.tiltAllowed = true, .compass = Corner::TopRight, .attribution = Corner::BottomLeft};
}

MapSettings MapSettings::preview()
{
    return {.tiltAllowed = false, .compass = std::nullopt, .attribution = Corner::BottomRight};
}
