#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How far an Opus stream's positions ran ahead of the frames its reader
// handed over, as it reads on. libopusfile drops a packet whose table of
// contents does not parse with no word, yet counts it in its positions; and
// some encoders write page positions a few hundred samples off the packets,
// which moves the positions back and forth with nothing lost. So a loss is
// placed where the drift rose to a level it then kept to the stream's end,
// once the end tells how much was lost.
class OpusPositionDrift
{
public:
    // The drift from `atFrame` of the track on, until the next step.
    void Step(size_t atFrame, int64_t drift);
    // The first frame from which the drift stayed at `level` or more;
    // `otherwise` when it never did.
    size_t FirstKeptFrom(int64_t level, size_t otherwise) const;

private:
    struct Rise
    {
        size_t atFrame;
        int64_t drift; // the least the drift was from atFrame on
    };
    // Rising: a step down merges every rise it falls below. A crafted stream
    // may drift up at every packet: past this many rises, a rise counts as
    // the last one kept (the first loss keeps its place).
    static constexpr size_t kMostRises = 4096;
    std::vector<Rise> m_rises;
};
