#pragma once

// How often the engine's long loops must report, as the tests hold it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The most frames a loop over a track may work on between two of its
// reports: under three seconds of audio at 48 kHz, so that a Cancel is heard
// within a fraction of a second of the costliest loop. It is the tests' own
// figure, not the engine's interval, so that a longer interval fails them;
// the tests size their tracks from it.
inline constexpr std::size_t kReportBoundFrames = std::size_t{1} << 17;

// The most of a track's memory, or of memory of its own, that a loop may
// touch between two of its reports: kReportBoundFrames frames of a track's
// doubles, and a quarter more for what its filters read around them (an
// FFT's overlap, a look-ahead).
inline constexpr std::size_t kReportBoundBytes = kReportBoundFrames * 2 * sizeof(double) * 5 / 4;

// The fewest reports that `passes` passes over `frames` frames can make when
// each reports at least every kReportBoundFrames frames.
inline std::size_t FewestReports(std::size_t passes, std::size_t frames)
{
    return passes * ((frames + kReportBoundFrames - 1) / kReportBoundFrames);
}

// The most frames of one pass over `frames` frames that go by between two of
// its reports `fractions` (each the share done when it was made), or after
// the last one.
inline std::size_t MostFramesBetweenReports(const std::vector<double>& fractions,
                                            std::size_t frames)
{
    double most = fractions.empty() ? 1.0 : fractions.front();
    for (std::size_t i = 0; i < fractions.size(); ++i)
    {
        const double next = i + 1 < fractions.size() ? fractions[i + 1] : 1.0;
        most = std::max(most, next - fractions[i]);
    }
    return static_cast<std::size_t>(std::llround(most * static_cast<double>(frames)));
}
