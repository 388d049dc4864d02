#pragma once

// A watch on work that changes a track in place while it reports its
// progress: it counts, at each report, the frames changed since the report
// before, so that a test can tell how much work goes unreported, and it can
// cancel the work at a given report, keeping the track as that report found it.

#include "engine/audio_buffer.h"
#include "engine/work_progress.h"

#include <algorithm>
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

class ProgressWatch
{
public:
    // Watches `track`; cancelAt > 0 throws "Processing cancelled" from that
    // report (counted from 1).
    explicit ProgressWatch(const AudioBuffer& track, std::size_t cancelAt = 0)
        : m_track(track), m_seen(track.samples), m_cancelAt(cancelAt)
    {
    }

    WorkProgress Progress()
    {
        return [this](double fraction)
        {
            m_fractions.push_back(fraction);
            Look();
            if (m_fractions.size() == m_cancelAt)
            {
                throw std::runtime_error("Processing cancelled");
            }
        };
    }

    // Counts what the work changed after its last report: call once it ends.
    void Look()
    {
        m_mostChanged = std::max(m_mostChanged, FramesChanged());
        m_seen = m_track.samples;
    }

    const std::vector<double>& Fractions() const { return m_fractions; }
    std::size_t MostFramesChangedBetweenReports() const { return m_mostChanged; }
    // The frames whose samples differ (bit for bit) from those at the last look.
    // A report mostly finds long runs of the track as they were, and looking
    // at every frame at every report cost more than the work it watched (many
    // times more under the sanitizers): runs whose bytes are all the same are
    // passed over whole, and only the others are looked at frame by frame.
    std::size_t FramesChanged() const
    {
        constexpr std::size_t kRunFrames = 1024;
        const auto same = [](double a, double b)
        { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
        const double* seen = m_seen.data();
        const double* now = m_track.samples.data();
        const std::size_t frames = m_seen.size() / 2;
        std::size_t changed = 0;
        for (std::size_t first = 0; first < frames; first += kRunFrames)
        {
            const std::size_t end = std::min(frames, first + kRunFrames);
            const std::size_t bytes = 2 * (end - first) * sizeof(double);
            if (std::memcmp(seen + 2 * first, now + 2 * first, bytes) == 0)
            {
                continue;
            }
            for (std::size_t frame = first; frame < end; ++frame)
            {
                changed += !same(seen[2 * frame], now[2 * frame]) ||
                           !same(seen[2 * frame + 1], now[2 * frame + 1]);
            }
        }
        return changed;
    }
    // From 0 and never going back, nor past 1.
    bool Ascending() const
    {
        return !m_fractions.empty() && m_fractions.front() >= 0.0 && m_fractions.back() <= 1.0 &&
               std::is_sorted(m_fractions.begin(), m_fractions.end());
    }

private:
    const AudioBuffer& m_track;
    std::vector<double> m_seen;
    std::size_t m_cancelAt;
    std::vector<double> m_fractions;
    std::size_t m_mostChanged = 0;
};
