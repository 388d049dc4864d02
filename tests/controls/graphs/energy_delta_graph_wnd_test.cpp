/*
 * Checks the energy delta graph in two ways. The static Draw paints a State into a bitmap without
 * any window, and a created window's setters decide when a repaint is needed. Chord builds a
 * buffer with one sine per band. EnergyDeltaPicture renders a State and can save it under a name.
 * RedReach turns a drawn bar back into a height in pixels, so the bar-scaling cases can be
 * compared with numbers.
 */
#include "controls/base/painting_helpers.h"
#include "controls/graphs/energy_delta_graph_wnd.h"
#include "tests/controls/control_test_kit.h"
#include "tests/support/signals.h"
#include "tests/support/test_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace
{

// A sine on the middle of every band, falling 1.5 dB a band; `tiltDb` is
// added at the top band and spread linearly down to the bottom one, with
// `notchDb` on band 8.
AudioBuffer Chord(double tiltDb, double notchDb)
{
    const auto bands = EnergyBandsFor(kRate);
    AudioBuffer audio = StereoSine(0, kRate, 1.0, 0.0);
    for (std::size_t t = 0; t < kEnergyBands; ++t)
    {
        // The geometric mean of the band's edges is its middle on a log scale; a band from 100 to
        // 400 Hz gets its sine at 200 Hz.
        const double hz = std::sqrt(bands[t].lowHz * bands[t].highHz);
        // The tilt term runs from -tiltDb/2 at band 0 to +tiltDb/2 at band 17. With tiltDb 9, band
        // 0 sits at -8 - 4.5 = -12.5 dB and band 17 at -8 - 25.5 + 4.5 = -29 dB.
        double db = -8 - 1.5 * double(t) + tiltDb * (double(t) / 17.0 - 0.5);
        db += t == 8 ? notchDb : 0.0;
        // This converts dB to a linear amplitude, so -12.5 dB gives about 0.237.
        const double amplitude = std::pow(10.0, db / 20);
        for (std::size_t i = 0; i < audio.FrameCount(); ++i)
        {
            const double x = amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / kRate);
            // Samples are interleaved, left at 2i and right at 2i + 1, and both channels get the
            // same value.
            audio.samples[2 * i] += x;
            audio.samples[2 * i + 1] += x;
        }
    }
    return audio;
}

std::unique_ptr<Gdiplus::Bitmap> EnergyDeltaPicture(const CEnergyDeltaGraphWnd::State& state,
                                                    const std::string& name = "")
{
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(state.size.cx, state.size.cy);
    Gdiplus::Graphics graphics(bitmap.get());
    PrepareControlGraphics(graphics);
    CEnergyDeltaGraphWnd::Draw(graphics, state);
    // Only named pictures are saved. A failed save fails the test, but the bitmap is still
    // returned.
    if (!name.empty())
    {
        EXPECT_TRUE(SaveControlPicture(*bitmap, name));
    }
    return bitmap;
}

// How far up from the middle line (Delta) column `x` is drawn red.
int RedReach(Gdiplus::Bitmap& bitmap, int x, int middle)
{
    // Starting at the middle line makes a column with no red return 0.
    int top = middle;
    // The scan runs over the whole column up to row 1 and keeps the highest red pixel, so a gap
    // inside a bar does not cut the reach short. A pixel counts as red when its red part exceeds
    // its blue part by more than 40.
    for (int y = middle; y > 0; --y)
    {
        const COLORREF c = PixelAt(bitmap, x, y);
        if (GetRValue(c) > GetBValue(c) + 40)
        {
            top = y;
        }
    }
    return middle - top;
}

} // namespace

TEST(EnergyDeltaGraphDraw, DeltaBarsScaleToTheLargestDifference)
{
    // At 480 x 260 the plot is 444 x 186 from (18, 30): middle line at y 123,
    // slots 24.67 wide, a bar 18.67 wide in each.
    CEnergyDeltaGraphWnd::State state;
    state.size = CSize(480, 260);
    state.bars.delta = true;
    const int middle = 123;
    // This is the centre of slot 2: 444 / 18 = 24.67, and 18 + 2.5 x 24.67 = 79.67, truncated to
    // column 79.
    const int slot2 = int(18 + 2.5 * 444.0 / 18);

    state.bars.values.fill(0.0);
    const auto flat = EnergyDeltaPicture(state);
    EXPECT_EQ(RedReach(*flat, slot2, middle), 0) << "identical buffers draw no bars";

    struct Case
    {
        double valueDb;
        double scaleDb;
        double reach; // pixels above the middle line
    };
    // The expected reach is valueDb / scaleDb x 0.34 x 186 = 63.24 px. For 0.4 dB the scale
    // becomes 3 dB, so 0.4 / 3 x 63.24 = 8.43 px, which is 63.24 / 7.5. A value of 1.5 on 3 dB
    // gives 31.6 px.
    const Case cases[] = {
        {10, 10, 0.34 * 186},         // the full delta reaches 0.34 of the plot
        {0.4, 0.4, 0.34 * 186 / 7.5}, // below 0.5 dB the scale is 3 dB
        {1.5, 3, 0.34 * 186 / 2},
    };
    for (const Case& c : cases)
    {
        state.bars.values.fill(0.0);
        state.bars.values[2] = c.valueDb;
        state.bars.scaleDb = c.scaleDb;
        const auto bitmap = EnergyDeltaPicture(state);
        // The 1.5 px tolerance absorbs rounding at the bar's top edge.
        EXPECT_NEAR(RedReach(*bitmap, slot2, middle), c.reach, 1.5) << c.valueDb << " dB";
    }
}

TEST(EnergyDeltaGraphDraw, TooSmallAPlotShowsTheTitleOnly)
{
    // 175 wide leaves a plot of 139; 163 high one of 89.
    for (const CSize size : {CSize(175, 300), CSize(400, 163), CSize(20, 20)})
    {
        // The full state carries delta bars from two buffers, so flat also sets delta. Any
        // differing pixel would then mean that bars or axes were drawn into a plot too small to
        // hold them.
        CEnergyDeltaGraphWnd::State full{size, EnergyBarsOf(Chord(0, 0), Chord(9, -12), 0.5, 0.12)};
        CEnergyDeltaGraphWnd::State flat{size, {}};
        flat.bars.delta = true;
        const auto drawn = EnergyDeltaPicture(full);
        const auto title = EnergyDeltaPicture(flat);
        EXPECT_EQ(DifferingPixels(*drawn, *title), 0) << size.cx << " x " << size.cy;
    }
}

// This test only saves the pictures, for delta, profile (no processed copy) and no audio, at two
// sizes; it asserts nothing about what they look like.
TEST(EnergyDeltaGraphDraw, PicturesInDeltaAndProfile)
{
    const AudioBuffer source = Chord(0, 0);
    const AudioBuffer processed = Chord(9, -12);
    for (const CSize size : {CSize(480, 260), CSize(960, 400)})
    {
        const std::string suffix = std::to_string(size.cx) + "x" + std::to_string(size.cy);
        CEnergyDeltaGraphWnd::State delta{size, EnergyBarsOf(source, processed, 0.5, 0.12)};
        EnergyDeltaPicture(delta, "energy_delta_" + suffix);
        CEnergyDeltaGraphWnd::State profile{size, EnergyBarsOf(source, AudioBuffer{}, 0.5, 0.12)};
        EnergyDeltaPicture(profile, "energy_profile_" + suffix);
        CEnergyDeltaGraphWnd::State none{size, EnergyBarsOf(AudioBuffer{}, AudioBuffer{}, 0, 0.12)};
        EnergyDeltaPicture(none, "energy_no_audio_" + suffix);
    }
}

class EnergyDeltaGraphWindow : public ControlTest
{
};

TEST_F(EnergyDeltaGraphWindow, FeedsRepaintOnRealChangesAndHoldTheWindow)
{
    CEnergyDeltaGraphWnd graph;
    ASSERT_TRUE(graph.Create(&parent, CRect(10, 10, 490, 270)));
    // Created without an id, the window takes 12962; its window length starts at 0.12 s.
    EXPECT_EQ(graph.GetDlgCtrlID(), 12962);
    EXPECT_EQ(graph.windowSec, 0.12);
    Settle();
    graph.SetSourceAudio(Chord(0, 0));
    graph.SetProcessedAudio(Chord(6, 0));
    graph.SetCursor(0.5);
    EXPECT_TRUE(graph.GetState().bars.delta);
    // Painting now clears the pending update region, so GetUpdateRect further down sees only what
    // the later calls invalidate.
    graph.UpdateWindow();

    // A cursor move of 5e-5 s, a window change of 5e-5 s, the playing flag and NaN inputs must all
    // leave the window valid.
    graph.SetCursor(0.50005);
    graph.SetWindowSeconds(0.12005);
    graph.SetPlaying(false);
    graph.SetCursor(std::nan(""));
    graph.SetWindowSeconds(std::nan(""));
    EXPECT_FALSE(::GetUpdateRect(graph.GetSafeHwnd(), nullptr, FALSE)) << "nothing moved enough";
    // The too-small move is not stored either: cursorSec still holds 0.5.
    EXPECT_EQ(graph.cursorSec, 0.5);

    struct Case
    {
        double input;
        double stored;
    };
    // The window length is clamped to 0.02..0.25 s, and a negative input lands on 0.02.
    const Case windows[] = {{1.0, 0.25}, {0.001, 0.02}, {0.08, 0.08}, {-3, 0.02}};
    for (const Case& c : windows)
    {
        graph.SetWindowSeconds(c.input);
        EXPECT_EQ(graph.windowSec, c.stored) << c.input;
    }
    // A negative cursor is clamped to 0. That move of 0.5 s, together with the window changes
    // above, leaves an update pending.
    graph.SetCursor(-2);
    EXPECT_EQ(graph.cursorSec, 0.0);
    EXPECT_TRUE(::GetUpdateRect(graph.GetSafeHwnd(), nullptr, FALSE));
}
