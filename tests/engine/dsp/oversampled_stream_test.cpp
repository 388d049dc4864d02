// The stream writes an output frame only after every input frame that the
// upsampling still reads, so its output may be its input's own memory: a long
// track is limited in place to the very values a separate output gets.

#include "engine/dsp/oversampled_stream.h"

#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

TEST(OversampledStream, WritesTheSameValuesIntoItsOwnInputAsIntoAnotherBuffer)
{
    for (const int factor : {2, 4})
    {
        for (const size_t reach : {size_t{0}, size_t{1}, size_t{7}, size_t{300}})
        {
            for (const size_t frames :
                 {size_t{1}, size_t{5}, size_t{4095}, size_t{4097}, size_t{9000}, size_t{20000}})
            {
                SCOPED_TRACE(testing::Message() << "factor " << factor << ", reach " << reach
                                                << ", " << frames << " frames");
                AudioBuffer input = StereoPinkNoise(48000, double(frames) / 48000.0, 0.4, 3);
                input.samples.resize(2 * frames, 0.25);
                const Oversampler oversampler({factor, 8, 0.94});
                // A change that reads ahead as far as its reach, as a
                // look-ahead gain does.
                const OversampledRunChange change =
                    [&](size_t begin, size_t end, double* window, size_t windowFirst)
                {
                    const size_t held = factor * frames;
                    for (size_t i = begin; i < end; ++i)
                    {
                        const size_t ahead = std::min(held - 1, i + reach) - windowFirst;
                        double* frame = window + 2 * (i - windowFirst);
                        const double gain = 1.0 / (1.0 + std::fabs(window[2 * ahead]));
                        frame[0] *= gain;
                        frame[1] *= gain;
                    }
                };
                std::vector<double> apart(input.samples.size());
                StreamOversampled(input, oversampler, reach, change, apart.data());
                StreamOversampled(input, oversampler, reach, change, input.samples.data());
                EXPECT_EQ(input.samples, apart);
            }
        }
    }
}

} // namespace
