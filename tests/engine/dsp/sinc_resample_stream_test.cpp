#include "engine/dsp/sinc_resample_stream.h"

#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace
{

// A run fed in pieces gives the frames of the whole run converted at once:
// none lost, doubled or moved at the joins, and the run's ends are its own.
// Left noise, right a tone, so that a channel mix-up shows too.
TEST(SincResampleStream, GivesTheWholeRunsFramesHoweverItArrives)
{
    struct Case
    {
        int inRate;
        int outRate;
        std::size_t frames;
        std::size_t pieceFrames;
    };
    const Case cases[] = {
        {22050, 44100, 300'000, 1152}, // a joined MP3's later half, frame by frame
        {48000, 44100, 200'000, 65'536 + 7},
        {8000, 48000, 70'000, 1},       // one frame at a time
        {44100, 11025, 300'000, 4'000}, // a stretched kernel
        {44101, 44100, 150'000, 9'000}, // input and output line up only every second
        {32000, 44100, 100, 30},        // shorter than the kernel's reach
        {48000, 44100, 1, 1},           // a single frame
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.inRate) + " -> " + std::to_string(c.outRate) + ", " +
                     std::to_string(c.frames) + " frames");
        const AudioBuffer run = InterleaveStereo(Noise(c.frames, 0.5, 11),
                                                 Sine(997.0, c.inRate, c.frames, 0.5), c.inRate);
        const std::vector<double> whole = SincResampler().Process(run.samples, c.inRate, c.outRate);

        std::vector<double> streamed;
        const auto collect = [&streamed](std::span<const double> stereo)
        { streamed.insert(streamed.end(), stereo.begin(), stereo.end()); };
        SincResampleStream stream(c.inRate, c.outRate);
        const std::span<const double> input(run.samples);
        for (std::size_t first = 0; first < c.frames; first += c.pieceFrames)
        {
            const std::size_t count = std::min(c.pieceFrames, c.frames - first);
            stream.Push(input.subspan(2 * first, 2 * count), collect);
        }
        stream.Finish(collect);

        ASSERT_EQ(streamed.size(), whole.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < whole.size(); ++i)
        {
            worst = std::max(worst, std::abs(streamed[i] - whole[i]));
        }
        // Each piece counts its positions from its own start: the last bit of
        // a position may round the other way, which moves a float's last bit.
        EXPECT_LT(worst, 1e-6) << "the streamed run differs from the whole one";
    }
}

TEST(SincResampleStream, ARunWithoutFramesGivesNone)
{
    SincResampleStream stream(22050, 44100);
    size_t values = 0;
    stream.Finish([&values](std::span<const double> stereo) { values += stereo.size(); });
    EXPECT_EQ(values, 0u);
}

} // namespace
