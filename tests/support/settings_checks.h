#pragma once

#include "engine/settings/mastering_settings.h"

// Every field of two MatchSettings equal, the analysis settings included.
inline bool SameMatchSettings(const MatchSettings& a, const MatchSettings& b)
{
    return a == b;
}
