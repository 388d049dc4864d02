#pragma once

// What the tests of the engine's runs record of a run, to compare whole.

#include "engine/audio_buffer.h"

#include <ostream>
#include <string>
#include <vector>

// One progress report: the fraction done and the text shown with it.
struct ProgressPoint
{
    double fraction;
    std::string text;

    bool operator==(const ProgressPoint&) const = default;
};

// 0.5 "Resampling": a progress report as a failed comparison shows it.
inline std::ostream& operator<<(std::ostream& out, const ProgressPoint& point)
{
    return out << point.fraction << " \"" << point.text << "\"";
}

// The keys of a run's stage metrics, in their order.
inline std::vector<std::string> Keys(const std::vector<StageMetric>& metrics)
{
    std::vector<std::string> keys;
    for (const StageMetric& metric : metrics)
    {
        keys.push_back(metric.key);
    }
    return keys;
}
