/*
 * Tests how the activity graph is drawn and how its window reacts to new input. Helpers build
 * audio and meter series and turn them into a State through AnalyseActivity. The static Draw
 * paints that State into a GDI+ bitmap, and the tests read single pixels at known places in the
 * 480 x 260 layout to find the traces, the cursor, the scale, the legend and the time labels. The
 * last test drives a real window and checks what its feeds derive and when it repaints.
 */
#include "controls/base/painting_helpers.h"
#include "controls/graphs/activity_graph_wnd.h"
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

// A phrase that swells and falls back four times over `seconds`, louder after
// processing, with the reductions a limiter and a compressor would report.
AudioBuffer Phrase(double seconds, double level)
{
    // Starts from a full-scale 220 Hz sine; each frame is then scaled by the level and the swell.
    AudioBuffer audio = StereoSine(220, kRate, seconds, 1.0);
    for (std::size_t frame = 0; frame < audio.FrameCount(); ++frame)
    {
        const double t = double(frame) / kRate;
        // The swell runs from 0.1 to 1.0, and its argument reaches 2π·4 at t = seconds, so it
        // makes four full cycles over the phrase.
        const double swell = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * 4 * t / seconds);
        audio.samples[2 * frame] *= level * swell;
        // The right channel is held at 0.9 of the left so the two channels differ.
        audio.samples[2 * frame + 1] *= level * swell * 0.9;
    }
    return audio;
}

// Gives 20 values per second, each deepestDb times a sine of four cycles; negative halves become
// 0, meaning no reduction. For 12 s that is 240 values, and i = 15 gives sin(π/2) = 1, the full
// deepestDb.
MeterSeries Reduction(const char* key, double seconds, double deepestDb)
{
    MeterSeries series{key, 20, {}};
    for (int i = 0; i < int(seconds * 20); ++i)
    {
        const double swell = std::sin(2 * std::numbers::pi * 4 * i / (seconds * 20));
        series.values.push_back(float(std::max(0.0, deepestDb * swell)));
    }
    return series;
}

CActivityGraphWnd::State Analysed(const AudioBuffer& source, const AudioBuffer& processed,
                                  CSize size)
{
    CActivityGraphWnd::State state;
    state.size = size;
    // Needs at least two samples and a positive rate, so passing AudioBuffer{} as the processed
    // copy gives the state with no processed audio.
    state.hasProcessedAudio = processed.samples.size() >= 2 && processed.sampleRate > 0;
    state.derived = AnalyseActivity(source, processed);
    return state;
}

// A picture of `state`, kept under `name`.
std::unique_ptr<Gdiplus::Bitmap> ActivityPicture(const CActivityGraphWnd::State& state,
                                                 const std::string& name = "")
{
    // The bitmap takes its size from state.size, so Draw lays out the whole picture within it.
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(state.size.cx, state.size.cy);
    Gdiplus::Graphics graphics(bitmap.get());
    PrepareControlGraphics(graphics);
    CActivityGraphWnd::Draw(graphics, state);
    // With an empty name nothing is saved; the bitmap is only read back.
    if (!name.empty())
    {
        EXPECT_TRUE(SaveControlPicture(*bitmap, name));
    }
    return bitmap;
}

int Red(Gdiplus::Bitmap& bitmap, int x, int y)
{
    return GetRValue(PixelAt(bitmap, x, y));
}

// The row of column `x` where a yellow line is strongest.
int YellowestRow(Gdiplus::Bitmap& bitmap, int x)
{
    int best = 0;
    // The score R + G − 2B lies between −510 and 510, so starting at −1000 lets the first row
    // always become the best so far.
    int bestYellow = -1000;
    for (int y = 0; y < int(bitmap.GetHeight()); ++y)
    {
        const COLORREF c = PixelAt(bitmap, x, y);
        const int yellow = GetRValue(c) + GetGValue(c) - 2 * GetBValue(c);
        if (yellow > bestYellow)
        {
            bestYellow = yellow;
            best = y;
        }
    }
    return best;
}

// At 480 x 260 the plot runs from x 16 to 456 and y 34 to 230: centre line at
// 132, a full value 88.2 pixels from it.
const CSize kSmall(480, 260);
// The middle of the plot, (16 + 456) / 2.
constexpr int kMiddleX = 236;
// (34 + 230) / 2; the plot's half-height is 98, so a full value leaves about 10 px of margin at
// the top.
constexpr double kCentreY = 132;
constexpr double kHalfHeight = 88.2;

} // namespace

TEST(ActivityGraphDraw, LimiterTraceStandsAtItsReductionOverTwelveDecibels)
{
    struct Case
    {
        float reductionDb;
        double y;
    };
    // 6 dB stands halfway up, at 132 − 44.1 = 87.9; 15 dB lies beyond the 12 dB scale and is held
    // at full height, 43.8.
    const Case cases[] = {{6.0f, kCentreY - kHalfHeight / 2}, {15.0f, kCentreY - kHalfHeight}};
    for (const Case& c : cases)
    {
        // A silent copy keeps the envelopes on the centre line, so column 100 holds only the
        // limiter's trace.
        AudioBuffer processed = StereoSine(1000, kRate, 1.0, 0.0);
        processed.meterSeries = {
            MeterSeries{kLimiterReductionKey, 50, std::vector<float>(50, c.reductionDb)}};
        const auto bitmap = ActivityPicture(Analysed(AudioBuffer{}, processed, kSmall));
        EXPECT_NEAR(YellowestRow(*bitmap, 100), c.y, 1.5) << c.reductionDb << " dB";
    }
}

TEST(ActivityGraphDraw, CursorBandAndDotsStandAtTheCursor)
{
    AudioBuffer processed = StereoSine(1000, kRate, 1.0, 0.0);
    processed.meterSeries = {MeterSeries{kLimiterReductionKey, 50, std::vector<float>(50, 6.0f)}};
    CActivityGraphWnd::State state = Analysed(AudioBuffer{}, processed, kSmall);
    state.cursorFraction = 0.5;
    state.playing = true;
    const auto bitmap = ActivityPicture(state);
    EXPECT_GT(Red(*bitmap, kMiddleX, 38), 150) << "the cursor line at the middle of the plot";
    EXPECT_LT(Red(*bitmap, kMiddleX + 40, 38), 60);
    // The dot's glow disc, beside the cursor line and off the trace's own line.
    const int dotY = int(kCentreY - kHalfHeight / 2) + 5;
    // Subtracting column 100 on the same row takes away the background and the trace's own colour,
    // leaving only the dot's glow.
    EXPECT_GT(Red(*bitmap, kMiddleX - 3, dotY) - Red(*bitmap, 100, dotY), 50)
        << "the limiter's dot at the cursor";

    // Out of range or not a number: drawn at the nearest end, or the start.
    struct Case
    {
        double fraction;
        int x;
    };
    // −1 is clamped to the left edge at 16, 2 to the right edge at 456, and NaN is drawn at the
    // start.
    const Case cases[] = {{-1.0, 16}, {2.0, 456}, {std::numeric_limits<double>::quiet_NaN(), 16}};
    for (const Case& c : cases)
    {
        state.cursorFraction = c.fraction;
        const auto odd = ActivityPicture(state);
        EXPECT_GT(Red(*odd, c.x, 38), 150) << c.fraction;
        // Once the cursor has moved, the middle column at row 38 no longer shows it.
        EXPECT_LT(Red(*odd, kMiddleX, 38), 60) << c.fraction;
    }
}

TEST(ActivityGraphDraw, ScaleAndLegendFollowTheTraces)
{
    // Silence keeps the envelopes on the centre line, out of the way.
    const AudioBuffer plain = StereoSine(1000, kRate, 1.0, 0.0);
    AudioBuffer limited = plain;
    limited.meterSeries = {MeterSeries{kLimiterReductionKey, 50, std::vector<float>(50, 3.0f)}};
    // Takes the highest red value over the half-open rectangle [left, right) × [top, bottom).
    const auto brightestRed = [](Gdiplus::Bitmap& bitmap, int left, int top, int right, int bottom)
    {
        int most = 0;
        for (int y = top; y < bottom; ++y)
        {
            for (int x = left; x < right; ++x)
            {
                most = std::max(most, Red(bitmap, x, y));
            }
        }
        return most;
    };
    // "+12 dB" lies in (19, 38, 36, 10); the third legend swatch at (220, 17.5, 8, 8).
    const auto withoutTraces = ActivityPicture(Analysed(plain, plain, kSmall));
    EXPECT_LT(brightestRed(*withoutTraces, 19, 39, 55, 48), 50) << "no scale";
    // (224, 21) lies inside the third swatch, which covers 220 to 228 across and 17.5 to 25.5
    // down.
    EXPECT_LT(Red(*withoutTraces, 224, 21), 60) << "two legend items";
    const auto withLimiter = ActivityPicture(Analysed(plain, limited, kSmall));
    EXPECT_GT(brightestRed(*withLimiter, 19, 39, 55, 48), 70) << "the scale";
    EXPECT_GT(Red(*withLimiter, 224, 21), 200) << "the limiter's legend item";
}

TEST(ActivityGraphDraw, TimeLabelsShowADecimalOnlyWhereTheyNeedOne)
{
    struct Case
    {
        double seconds;
        const wchar_t* label;
    };
    // The quarters of a 5-s region, then whole and nearly whole values.
    for (const Case& c : {Case{0, L"0s"}, Case{1.25, L"1.3s"}, Case{2.5, L"2.5s"},
                          Case{3.75, L"3.8s"}, Case{5, L"5s"}, Case{12, L"12s"}, Case{0.04, L"0s"},
                          Case{9.96, L"10s"}, Case{0.75, L"0.8s"}})
    {
        // Labels are rounded to one decimal, and a trailing ".0" is dropped: 9.96 gives "10s",
        // 0.04 gives "0s" and 1.25 gives "1.3s".
        EXPECT_EQ(ActivityTimeLabel(c.seconds), c.label) << c.seconds;
    }
}

// The panel is inset 10 px: the first and last labels must not reach the
// shade around it.
TEST(ActivityGraphDraw, TimeLabelsStayInsideThePanel)
{
    const AudioBuffer plain = StereoSine(1000, kRate, 5.0, 0.0);
    CActivityGraphWnd::State labelled = Analysed(plain, plain, kSmall);
    ASSERT_GT(labelled.derived.durationSec, 0.0);
    CActivityGraphWnd::State unlabelled = labelled;
    // A zero duration leaves the labels out, so this copy differs from the other only by its
    // labels.
    unlabelled.derived.durationSec = 0.0;
    const auto with = ActivityPicture(labelled, "activity_time_labels");
    const auto without = ActivityPicture(unlabelled);
    // Compares the bottom 30 rows, 10 px in from each side edge, across the two pictures.
    for (int y = kSmall.cy - 30; y < kSmall.cy; ++y)
    {
        for (int i = 0; i < 10; ++i)
        {
            for (const int x : {i, kSmall.cx - 1 - i})
            {
                EXPECT_EQ(PixelAt(*with, x, y), PixelAt(*without, x, y)) << x << ", " << y;
            }
        }
    }
    // Checks that the labels do appear somewhere, so the equal edges above are not simply two
    // pictures without labels.
    EXPECT_GT(DifferingPixels(*with, *without), 0) << "the labels are drawn";
}

TEST(ActivityGraphDraw, TooSmallAPlotShowsTheBackgroundOnly)
{
    AudioBuffer processed = StereoSine(1000, kRate, 1.0, 0.5);
    processed.meterSeries = {MeterSeries{kLimiterReductionKey, 50, std::vector<float>(50, 6.0f)}};
    // 119 wide leaves a plot under 80; 123 high one under 60.
    for (const CSize size : {CSize(119, 300), CSize(400, 123), CSize(20, 20)})
    {
        CActivityGraphWnd::State full = Analysed(AudioBuffer{}, processed, size);
        full.cursorFraction = 0.5;
        // A default State has no audio and serves as the plain background to compare against.
        CActivityGraphWnd::State empty;
        empty.size = size;
        const auto drawn = ActivityPicture(full);
        const auto background = ActivityPicture(empty);
        EXPECT_EQ(DifferingPixels(*drawn, *background), 0) << size.cx << " x " << size.cy;
    }
}

TEST(ActivityGraphDraw, PicturesWithBothTracesAndWithoutAPreview)
{
    constexpr double kSeconds = 12;
    const AudioBuffer source = Phrase(kSeconds, 0.35);
    AudioBuffer processed = Phrase(kSeconds, 0.8);
    // The dynamics reduction goes down to 4 dB and the limiter's to 8 dB, so the two traces stand
    // apart.
    processed.meterSeries = {Reduction(kDynamicsReductionKey, kSeconds, 4),
                             Reduction(kLimiterReductionKey, kSeconds, 8)};
    for (const CSize size : {CSize(480, 260), CSize(960, 400)})
    {
        const std::string suffix = std::to_string(size.cx) + "x" + std::to_string(size.cy);
        CActivityGraphWnd::State state = Analysed(source, processed, size);
        state.cursorFraction = 0.3;
        for (const bool playing : {true, false})
        {
            state.playing = playing;
            ActivityPicture(state,
                            std::string("activity_") + (playing ? "playing_" : "still_") + suffix);
        }
        // With an empty processed copy the picture shows how the graph looks without a preview.
        ActivityPicture(Analysed(source, AudioBuffer{}, size), "activity_no_preview_" + suffix);
    }
}

class ActivityGraphWindow : public ControlTest
{
};

TEST_F(ActivityGraphWindow, FeedsDeriveOnceAndTheCursorRepaintsOnRealMoves)
{
    CActivityGraphWnd graph;
    ASSERT_TRUE(graph.Create(&parent, CRect(10, 10, 490, 270)));
    EXPECT_EQ(graph.GetDlgCtrlID(), 12965);
    Settle();
    graph.SetSourceAudio(StereoSine(1000, kRate, 2.0, 0.25));
    // The derived duration follows the processed copy's 1.5 s rather than the source's 2 s.
    AudioBuffer processed = StereoSine(1000, kRate, 1.5, 0.5); // shorter than the source
    // 15 values at 10 per second span the processed copy's 1.5 s.
    processed.meterSeries = {MeterSeries{kLimiterReductionKey, 10, std::vector<float>(15, 6.0f)}};
    graph.SetProcessedAudio(processed);
    EXPECT_EQ(graph.derived.processedEnvelope.size(), kActivityColumns);
    EXPECT_TRUE(graph.derived.hasLimiterTrace);
    EXPECT_DOUBLE_EQ(graph.derived.durationSec, 1.5);
    EXPECT_TRUE(graph.GetState().hasProcessedAudio);

    // Painting now clears the pending update region, so GetUpdateRect below sees only what the
    // following calls invalidate.
    graph.UpdateWindow();
    // A move of 5e-7 and a SetPlaying(false) call are expected to leave nothing to repaint.
    graph.SetCursorFraction(5e-7);
    graph.SetPlaying(false);
    EXPECT_FALSE(::GetUpdateRect(graph.GetSafeHwnd(), nullptr, FALSE)) << "nothing moved";
    graph.SetCursorFraction(0.25);
    EXPECT_TRUE(::GetUpdateRect(graph.GetSafeHwnd(), nullptr, FALSE));
    EXPECT_EQ(graph.cursorFraction, 0.25);

    // Clearing the processed copy drops the limiter trace, and the duration falls back to the
    // source's 2 s.
    graph.SetProcessedAudio(AudioBuffer{});
    EXPECT_FALSE(graph.GetState().hasProcessedAudio) << "the message replaces the graph";
    EXPECT_FALSE(graph.derived.hasLimiterTrace);
    EXPECT_DOUBLE_EQ(graph.derived.durationSec, 2.0) << "the source's length then";
}
