/*
 * Keeps rises in strictly increasing drift, each holding the least drift seen from its frame on,
 * so FirstKeptFrom can stop at the first rise that reaches the level.
 */
#include "engine/io/opus_position_drift.h"

void OpusPositionDrift::Step(size_t atFrame, int64_t drift)
{
    size_t from = atFrame;
    // For example, with rises (10, 5) and (20, 8), Step(30, 6) pops (20, 8) and pushes (20, 6).
    while (!m_rises.empty() && m_rises.back().drift >= drift)
    {
        from = m_rises.back().atFrame;
        m_rises.pop_back();
    }
    if (m_rises.size() < kMostRises)
    {
        m_rises.push_back({from, drift});
    }
}

size_t OpusPositionDrift::FirstKeptFrom(int64_t level, size_t otherwise) const
{
    for (const Rise& rise : m_rises)
    {
        if (rise.drift >= level)
        {
            return rise.atFrame;
        }
    }
    return otherwise;
}
