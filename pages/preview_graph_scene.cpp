/*
 * Works out, without drawing, what the preview graph paints: peak and optional RMS envelopes of
 * the source and processed audio across a window centred on the play position, and up to two
 * gain-reduction lanes from the processed audio's meter series. ComposePreviewGraph sizes the plot
 * from the client, runs EnvelopesOf over each buffer, scales both by their shared largest peak and
 * turns the values into points. PreviewLanePoints resamples each series it finds onto one point
 * per plot column. No state is kept between calls.
 */
#include "pages/preview_graph_scene.h"

#include "controls/graphs/graph_feed.h"
#include "controls/meters/meter_scales.h"

#include <algorithm>
#include <cmath>

namespace
{

using Gdiplus::PointF;

// Lane line colours carry no alpha, as each stroke adds its own; the fills carry theirs.
constexpr Gdiplus::ARGB kLimiterLaneLine = 0xFFC200; // RGB: each use of a line sets its alpha
constexpr Gdiplus::ARGB kLimiterLaneFill = 0x3076E29C;
constexpr Gdiplus::ARGB kDynamicsLaneLine = 0x82C8FF;
constexpr Gdiplus::ARGB kDynamicsLaneFill = 0x303C78C8;

// A lane spans 0 to 12 dB of gain reduction; larger readings are held at the lane's bottom edge.
constexpr double kLaneRangeDb = 12.0;

// A time (already held to the audio) as a frame index within it.
std::size_t ClampedFrameAt(double seconds, int rate, std::size_t frames)
{
    // Truncates to the frame that holds `seconds`; a time exactly at the end, one frame past the
    // last, maps to the last frame.
    const double frame = std::clamp(std::trunc(seconds * rate), 0.0, double(frames - 1));
    return static_cast<std::size_t>(frame);
}

// A peak envelope, and an RMS one or none.
struct PreviewEnvelopes
{
    std::vector<double> peak;
    std::vector<double> rms;
};

// A column's peak and RMS, each 0..1.
struct ColumnLevel
{
    double peak;
    double rms;
};

ColumnLevel ColumnValues(const AudioBuffer& audio, std::size_t a, std::size_t b)
{
    // A span with b <= a collapses to the single frame a, so a column never covers zero frames and
    // the RMS divisor is at least 1.
    const std::size_t end = a < b ? b : a + 1;
    double peak = 0.0;
    double squares = 0.0;
    for (std::size_t f = a; f < end; ++f)
    {
        const double mono =
            std::fabs((Finite(audio.samples[2 * f]) + Finite(audio.samples[2 * f + 1])) * 0.5);
        peak = std::max(peak, mono);
        squares += mono * mono;
    }
    const auto held = [](double value) { return std::clamp(Finite(value), 0.0, 1.0); };
    return {held(peak), held(std::sqrt(squares / double(end - a)))};
}

// Rises fast and falls slowly, then a three-tap blur of the inner columns;
// in place, each column read before it is written.
void SmoothEnvelope(std::vector<double>& columns)
{
    if (columns.size() < 2)
    {
        return;
    }
    for (std::size_t i = 1; i < columns.size(); ++i)
    {
        const double step = columns[i] - columns[i - 1];
        // A rise keeps 62 % of its step and a fall 18 %, each column following the already
        // smoothed one before it: [0, 1, 1] becomes [0, 0.62, 0.8556].
        columns[i] = columns[i - 1] + step * (columns[i] > columns[i - 1] ? 0.62 : 0.18);
    }
    double before = columns[0];
    // The weights sum to 1, so flat runs stay flat; `before` holds the unblurred left neighbour.
    // [0, 0.62, 0.8556] blurs its middle to about 0.528, and the end columns are kept.
    for (std::size_t i = 1; i + 1 < columns.size(); ++i)
    {
        const double here = columns[i];
        columns[i] = 0.24 * before + 0.52 * here + 0.24 * columns[i + 1];
        before = here;
    }
}

const MeterSeries* FindSeries(const AudioBuffer& audio, const char* key)
{
    for (const MeterSeries& series : audio.meterSeries)
    {
        if (series.key == key)
        {
            return &series;
        }
    }
    return nullptr;
}

bool HasTwoSamples(const AudioBuffer* audio)
{
    return audio != nullptr && audio->samples.size() >= 2;
}

std::vector<PointF> EnvelopePoints(const std::vector<double>& values, const Gdiplus::RectF& plot,
                                   float baseline, double scale)
{
    std::vector<PointF> points;
    points.reserve(values.size());
    // Points run from plot.X to its right edge; with one value `last` stays 1, so there is no
    // division by zero. Three values on a 100 px plot sit at offsets 0, 50 and 100.
    const double last = double(std::max<std::size_t>(values.size(), 2) - 1);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        points.emplace_back(float(plot.X + double(i) / last * plot.Width),
                            float(baseline - scale * values[i]));
    }
    return points;
}

PreviewEnvelopeShape EnvelopeShape(const std::vector<double>& peak, const std::vector<double>& rms,
                                   const Gdiplus::RectF& plot, float baseline, double scale)
{
    return {EnvelopePoints(peak, plot, baseline, scale),
            EnvelopePoints(rms, plot, baseline, scale)};
}

// Both envelopes of `audio` as PreviewEnvelope gives each, found in one
// pass over the frames; the RMS one only when `rms` asks for it.
PreviewEnvelopes EnvelopesOf(const AudioBuffer& audio, double startSec, double windowSec,
                             int columns, bool rms)
{
    // A negative column count gives empty envelopes; missing rate or samples give all-zero columns
    // of the asked count.
    const std::size_t n = std::size_t(std::max(columns, 0));
    PreviewEnvelopes envelopes{std::vector<double>(n, 0.0), {}};
    if (rms)
    {
        envelopes.rms.assign(n, 0.0);
    }
    if (audio.sampleRate <= 0 || audio.samples.size() < 2)
    {
        return envelopes;
    }
    const std::size_t frames = audio.FrameCount();
    const double duration = double(frames) / audio.sampleRate;
    const double start = Finite(startSec);
    const double window = Finite(windowSec);
    for (std::size_t d = 0; d < n; ++d)
    {
        // Column d spans d/n to (d+1)/n of the window, held to the audio: for a 0.2 s window from
        // -0.1 s in 4 columns, columns 0 and 1 both reduce to frame 0 and repeat its level.
        const double t0 = std::clamp(Finite(start + double(d) / double(n) * window), 0.0, duration);
        const double t1 =
            std::clamp(Finite(start + double(d + 1) / double(n) * window), 0.0, duration);
        const ColumnLevel level = ColumnValues(audio, ClampedFrameAt(t0, audio.sampleRate, frames),
                                               ClampedFrameAt(t1, audio.sampleRate, frames));
        envelopes.peak[d] = level.peak;
        if (rms)
        {
            envelopes.rms[d] = level.rms;
        }
    }
    SmoothEnvelope(envelopes.peak);
    if (rms)
    {
        SmoothEnvelope(envelopes.rms);
    }
    return envelopes;
}

} // namespace

std::vector<double> PreviewEnvelope(const AudioBuffer& audio, double startSec, double windowSec,
                                    int columns, EnvelopeMode mode)
{
    PreviewEnvelopes envelopes =
        EnvelopesOf(audio, startSec, windowSec, columns, mode == EnvelopeMode::Rms);
    // RMS is worked out only for EnvelopeMode::Rms; the chosen vector is moved out.
    return mode == EnvelopeMode::Peak ? std::move(envelopes.peak) : std::move(envelopes.rms);
}

std::vector<PointF> PreviewLanePoints(const MeterSeries& series, double startSec, double windowSec,
                                      float left, int width, float laneTop, float height)
{
    // Two columns at least, so the width - 1 divisor below is never zero.
    if (!(series.rate > 0) || !std::isfinite(series.rate) || series.values.size() < 2 || width < 2)
    {
        return {};
    }
    const std::size_t count = series.values.size();
    // Indexes past either end read the first or last value, so the spline has four points even at
    // the series' ends.
    const auto at = [&series, count](std::ptrdiff_t index)
    {
        const std::ptrdiff_t held = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(count) - 1);
        return Finite(series.values[std::size_t(held)]);
    };
    const double start = Finite(startSec);
    const double window = Finite(windowSec);
    std::vector<double> ys(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
    {
        const double t = start + double(i) / double(width - 1) * window;
        const double p = std::clamp(Finite(t * series.rate), 0.0, double(count - 1));
        const double k = std::floor(p);
        const double u = std::clamp(p - k, 0.0, 1.0);
        const auto index = std::ptrdiff_t(k);
        const double value =
            std::clamp(CatmullRom(at(index - 1), at(index), at(index + 1), at(index + 2), u), 0.0,
                       kLaneRangeDb);
        // 0 dB sits at laneTop and 12 dB at laneTop + height: with laneTop 42 and height 20, a 6
        // dB reading lands at y 52.
        ys[std::size_t(i)] = laneTop + value / kLaneRangeDb * height;
    }
    std::vector<PointF> points;
    points.reserve(ys.size());
    for (std::size_t i = 0; i < ys.size(); ++i)
    {
        const bool inner = i > 0 && i + 1 < ys.size();
        // A 0.22/0.56/0.22 blur read from the unsmoothed `ys`, so each point sees its original
        // neighbours; the two end points are kept.
        const double y = inner ? 0.56 * ys[i] + 0.22 * ys[i - 1] + 0.22 * ys[i + 1] : ys[i];
        points.emplace_back(left + float(i), float(y));
    }
    return points;
}

CString PreviewGraphCaption(double windowSec, double centreSec)
{
    CString caption;
    // A 0.2 s window at 1.5 s reads "Window 200 ms  Center 1.500s"; the caption shows the window
    // as given, before the shortest-window rule below.
    caption.Format(L"Window %.0f ms  Center %.3fs", Finite(windowSec) * 1000.0, Finite(centreSec));
    return caption;
}

PreviewGraphScene ComposePreviewGraph(const PreviewGraphInput& input, CSize size)
{
    PreviewGraphScene scene;
    scene.size = size;
    // The window is centred on centreSec, so the play position is always the client's middle
    // column.
    scene.markerX = float(size.cx) / 2;
    scene.caption = PreviewGraphCaption(input.windowSec, input.centreSec);

    const double window = std::max(Finite(input.windowSec), kShortestPreviewWindowSec);
    const double start = Finite(input.centreSec) - window * 0.5;
    // An 18 px margin on each side, 28 px above and 26 below: a 400 x 200 client gives a 364 x 146
    // plot at (18, 28).
    const int plotWidth = (size.cx - 18) - 18;
    const int plotHeight = (size.cy - 26) - 28;
    scene.plot = Gdiplus::RectF(18, 28, float(plotWidth), float(plotHeight));

    scene.plotShown = plotWidth > 31 && plotHeight > 31;
    if (scene.plotShown)
    {
        // One column per plot pixel, held to 120..1200; a narrower plot still takes 120 columns,
        // spread over fewer pixels.
        const int columns = std::clamp(plotWidth, 120, 1200);
        const AudioBuffer none;
        // A missing buffer reads as an empty one, giving all-zero envelopes whose points still
        // exist.
        const AudioBuffer& source = input.source != nullptr ? *input.source : none;
        const AudioBuffer& output = input.output != nullptr ? *input.output : none;
        const PreviewEnvelopes sourceLevels =
            EnvelopesOf(source, start, window, columns, input.showRms);
        const PreviewEnvelopes outputLevels =
            EnvelopesOf(output, start, window, columns, input.showRms);
        const std::vector<double>& sourcePeak = sourceLevels.peak;
        const std::vector<double>& outputPeak = outputLevels.peak;
        const std::vector<double>& sourceRms = sourceLevels.rms;
        const std::vector<double>& outputRms = outputLevels.rms;
        double largest = 0.0;
        for (const double value : sourcePeak)
        {
            largest = std::max(largest, value);
        }
        for (const double value : outputPeak)
        {
            largest = std::max(largest, value);
        }
        // Source and output share one scale, so their heights compare: the tallest peak of either
        // reaches 78 % of the plot height. A 146 px plot with a largest peak of 0.5 gives a scale
        // of about 227.8, raising that peak 113.9 px; a largest of 0.001 or less scales against 1.
        scene.scale = plotHeight * 0.78 / (largest > 0.001 ? largest : 1.0);
        scene.baseline = float(size.cy - 36);
        scene.outputShown = HasTwoSamples(input.output);
        scene.sourceShown = HasTwoSamples(input.source);
        scene.output =
            EnvelopeShape(outputPeak, outputRms, scene.plot, scene.baseline, scene.scale);
        scene.source =
            EnvelopeShape(sourcePeak, sourceRms, scene.plot, scene.baseline, scene.scale);
    }

    // The lanes share about a third of the plot height, split in two: a 146 px plot gives 35.64
    // px, each lane 15.82 px tall with tops at 42 and 59.82. They need more than 16 px and a
    // processed buffer.
    const double laneSpace = plotHeight * 0.34 - 14;
    if (laneSpace > 16 && input.output != nullptr)
    {
        const float height = float(laneSpace * 0.5 - 2);
        const struct
        {
            const wchar_t* label;
            const MeterSeries* series;
            Gdiplus::ARGB line;
            Gdiplus::ARGB fill;
            float top;
        } lanes[] = {
            {L"Limiter GR", FindSeries(*input.output, "stage4.gain_reduction_db"), kLimiterLaneLine,
             kLimiterLaneFill, 42.0f},
            {L"Dynamics GR", FindDynamicsGainReductionSeries(*input.output), kDynamicsLaneLine,
             kDynamicsLaneFill, float(42 + laneSpace * 0.5)},
        };
        for (const auto& lane : lanes)
        {
            // A missing series, or one that yields no points, adds no lane, so scene.lanes holds
            // only what is drawn, the limiter first.
            if (lane.series == nullptr)
            {
                continue;
            }
            std::vector<PointF> points = PreviewLanePoints(
                *lane.series, start, window, scene.plot.X, plotWidth, lane.top, height);
            if (!points.empty())
            {
                scene.lanes.push_back(
                    {lane.label, lane.line, lane.fill, lane.top, std::move(points)});
            }
        }
    }
    return scene;
}
