/*
 * Draws the profile inspector's two panels with GDI+: the tone map and the stereo width panel. For
 * the tone map, ToneMapScaleOf reads the rate, FFT size, bin count and level range from the
 * profile. ToneMapBackdropOf decides from the plot size and that scale whether a grid and
 * frequency axis are drawn. DrawToneMapBackdrop then paints the frame and title, and
 * DrawToneMapLevels paints the curves over them; each curve goes from spectrum to per-column
 * values, smoothing and plot points. The width panel paints its backdrop from a WidthPanelLook and
 * then one of three views of the widths from ComputeBandWidths.
 */
#include "profiles/profile_inspector_panels.h"

#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/graphs/curve_smoothing.h"
#include "profiles/stereo_bloom_painter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

using Gdiplus::REAL;

// The bottom of the log frequency axis; lower frequencies are drawn at the axis's left end.
constexpr double kLowestHz = 20.0;
constexpr double kDefaultRate = 44100.0;
// With no finite level, or all levels equal, the scale spans this range.
constexpr double kFallbackLowDb = -80.0;
constexpr double kFallbackHighDb = 0.0;
// The level scale is widened by this fraction of the level span at each end, so the extremes do
// not touch the plot's edges.
constexpr double kScaleMargin = 0.08;

constexpr REAL kPanelRadius = 10.0f;
constexpr Gdiplus::ARGB kInspectorTitleText = 0xFFBABEC4;
constexpr Gdiplus::ARGB kHoveredTitleText = 0xFFD8DCE2;
constexpr Gdiplus::ARGB kPanelOutline = 0x18FFFFFF;
constexpr Gdiplus::ARGB kToneMapTop = 0xFF0D0F12;
constexpr Gdiplus::ARGB kToneMapBottom = 0xFF0A0B0E;
constexpr Gdiplus::ARGB kToneMapGrid = 0x10FFFFFF;
constexpr Gdiplus::ARGB kFrequencyLine = 0x0DFFFFFF;
constexpr Gdiplus::ARGB kReferenceLevel = 0x26FFFFFF; // 0 dB and the level axis
constexpr Gdiplus::ARGB kMidLegendText = 0xFFDB516F;
constexpr Gdiplus::ARGB kSideLegendText = 0xFF4B8CBA;
constexpr Gdiplus::ARGB kFrequencyLabel = 0xFF6A727C;
constexpr Gdiplus::ARGB kBandLabel = 0xFF9EA4AC;
// The width panel lifts its shades and outline under the pointer and more
// when pressed, and lights a line along its top.
constexpr COLORREF kWidthPanelTop = 0x120F0D;
constexpr COLORREF kWidthPanelBottom = 0x0E0B0A;
constexpr COLORREF kHoveredWidthPanelTop = 0x181310;
constexpr COLORREF kPressedWidthPanelTop = 0x191410;
constexpr COLORREF kLitWidthPanelBottom = 0x110D0B;
constexpr Gdiplus::ARGB kHoveredPanelOutline = 0x28FFFFFF;
constexpr Gdiplus::ARGB kPressedPanelOutline = 0x36FFFFFF;
constexpr COLORREF kWidthPanelTopLine = RGB(236, 174, 112);
constexpr Gdiplus::ARGB kWidthLineGrid = 0x12FFFFFF;
constexpr Gdiplus::ARGB kWidthAreaTop = 0x6E58A8E2;
constexpr Gdiplus::ARGB kWidthAreaBottom = 0x2EECAE5C;
constexpr Gdiplus::ARGB kWidthLineGlow = 0x2E5AAAE6;
constexpr Gdiplus::ARGB kWidthLine = 0xE6E6D2A4;
constexpr Gdiplus::ARGB kWidthBarTrack = 0x24FFFFFF;
constexpr Gdiplus::ARGB kWidthBarTrackEdge = 0x12FFFFFF;
constexpr Gdiplus::ARGB kWidthBandLabel = 0xFFA8AEB6;
constexpr Gdiplus::ARGB kWidthScaleLabel = 0xD2D6DBE2;

constexpr ToneCurveLook kSideCurve{RGB(75, 140, 186), 0.95f, 0x2E};
constexpr ToneCurveLook kMidCurve{RGB(219, 81, 111), 1.05f, 0x34};
constexpr BYTE kLegendLineAlpha = 0xD6;

struct FrequencyMark
{
    double hz;
    const wchar_t* label;
};
// Kept in ascending frequency; each mark is drawn only when it fits under the profile's top
// frequency and away from the plot edges.
constexpr FrequencyMark kFrequencyMarks[] = {
    {50, L"50"},   {100, L"100"}, {200, L"200"},   {500, L"500"},   {1000, L"1k"},
    {2000, L"2k"}, {5000, L"5k"}, {10000, L"10k"}, {20000, L"20k"},
};

Gdiplus::RectF Box(double x, double y, double width, double height)
{
    return Gdiplus::RectF(REAL(x), REAL(y), REAL(width), REAL(height));
}

// A panel's body: a rounded rectangle filled top to bottom and outlined.
void PaintPanelFrame(Gdiplus::Graphics& graphics, const RECT& panel, Gdiplus::Color top,
                     Gdiplus::Color bottom, const Gdiplus::Pen& outline)
{
    const REAL height = REAL(panel.bottom - panel.top);
    Gdiplus::GraphicsPath frame;
    AddRoundedRectFigure(frame, REAL(panel.left), REAL(panel.top), REAL(panel.right - panel.left),
                         height, kPanelRadius);
    // A gradient needs two distinct points, so a flat or inverted panel gets no fill, only its
    // outline.
    if (height > 0)
    {
        const Gdiplus::LinearGradientBrush fill(
            Gdiplus::PointF(REAL(panel.left), REAL(panel.top)),
            Gdiplus::PointF(REAL(panel.left), REAL(panel.bottom)), top, bottom);
        graphics.FillPath(&fill, &frame);
    }
    graphics.DrawPath(&outline, &frame);
}

// A brush from `top` at the plot's top edge to `bottom` at its bottom edge.
Gdiplus::LinearGradientBrush VerticalBrush(const RECT& plot, Gdiplus::Color top,
                                           Gdiplus::Color bottom)
{
    return Gdiplus::LinearGradientBrush(Gdiplus::PointF(REAL(plot.left), REAL(plot.top)),
                                        Gdiplus::PointF(REAL(plot.left), REAL(plot.bottom)), top,
                                        bottom);
}

double Clamp01(double value)
{
    // NaN becomes 0, so a level or fraction that cannot be computed lands at the bottom or left
    // end rather than off the plot.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

// Maps a level to a y coordinate, yMin at the plot's bottom and yMax at its top, clamped to the
// plot. For example, with the scale -64.8..4.8 and a plot from 100 to 300, 0 dB gives a fraction
// of 64.8/69.6 ≈ 0.931 and y ≈ 113.8.
double LevelY(const RECT& plot, const ToneMapScale& scale, double db)
{
    const double fraction = (db - scale.yMin) / (scale.yMax - scale.yMin);
    return plot.bottom - (plot.bottom - plot.top) * Clamp01(fraction);
}

void DrawHorizontalLine(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen, const RECT& plot,
                        double y)
{
    graphics.DrawLine(&pen, REAL(plot.left), REAL(y), REAL(plot.right), REAL(y));
}

// The legend sits inside the plot's bottom-left corner: a short mid sample line and label, then
// the side ones to their right, in the curves' own colours.
void DrawToneMapLegend(Gdiplus::Graphics& graphics, const RECT& plot)
{
    const REAL y = REAL(plot.bottom - 11);
    const REAL pl = REAL(plot.left);
    const ControlFont font{8.5f};
    RoundCapPen midLine(Gdiplus::ColorFromRef(kMidCurve.color, kLegendLineAlpha), 2.0);
    graphics.DrawLine(&midLine, pl + 4, y, pl + 17, y);
    DrawInspectorText(graphics, L"Mid", font, kMidLegendText,
                      Box(pl + 21, plot.bottom - 16, 30, 12));
    RoundCapPen sideLine(Gdiplus::ColorFromRef(kSideCurve.color, kLegendLineAlpha), 2.0);
    graphics.DrawLine(&sideLine, pl + 57, y, pl + 70, y);
    DrawInspectorText(graphics, L"Side", font, kSideLegendText,
                      Box(pl + 74, plot.bottom - 16, 36, 12));
}

// The two ends of a width bar's gradient: greener and narrower to bluer and
// wider, the right end lighter.
struct WidthBarShades
{
    Gdiplus::Color left;
    Gdiplus::Color right;
};

// Blends two channel triples by a = 0.55·width: width 0 uses only the first, width 1 uses 45 % of
// the first and 55 % of the second. The right end's lift maps a channel c to c·0.78 + 56.1, so 0
// becomes 56 and 255 stays 255.
WidthBarShades WidthBarShadesOf(double width)
{
    const double a = 0.55 * width;
    const double s = 1.0 - a;
    const int c1 = static_cast<int>(s * 160 + a * 174);
    const int c2 = static_cast<int>(s * 220 + a * 92);
    const int c3 = static_cast<int>(s * 80 + a * 236);
    const auto lift = [](int c) { return BYTE(static_cast<int>(c * 0.78 + 56.1)); };
    return {Gdiplus::Color(0xD2, BYTE(c3), BYTE(c1), BYTE(c2)),
            Gdiplus::Color(0xE6, lift(c3), lift(c1), lift(c2))};
}

constexpr const wchar_t* kWidthScaleLabels[kWidthScaleLabelCount] = {L"Mono", L"Focused",
                                                                     L"Balanced", L"Wide"};
// The fraction of the bar width at which each scale label is centred.
constexpr double kWidthScalePositions[kWidthScaleLabelCount] = {0.0, 0.22, 0.42, 0.62};

} // namespace

void DrawInspectorText(Gdiplus::Graphics& graphics, const wchar_t* text, ControlFont font,
                       Gdiplus::ARGB color, const Gdiplus::RectF& box)
{
    DrawControlText(graphics, text, font, color, box, Gdiplus::StringAlignmentNear,
                    Gdiplus::StringAlignmentNear);
}

// Reads the profile once for all the tone map's mapping. It fills in the defaults for a missing
// rate or FFT size, works out the top frequency from the usable bins, and builds the level range
// from every finite value in both spectra.
ToneMapScale ToneMapScaleOf(const ReferenceProfile& profile)
{
    ToneMapScale scale;
    const std::vector<double>& mid = profile.midSpectrum;
    const std::vector<double>& side = profile.sideSpectrum;
    scale.sampleRate = profile.sampleRate < 1 ? kDefaultRate : double(profile.sampleRate);
    // Without an FFT size it is derived from the mid spectrum's length as 2·(length − 1), with at
    // least 4. A mid spectrum of 1025 values gives 2048.
    scale.fftSize = profile.fftSize < 1 ? 2.0 * std::max<double>(double(mid.size()) - 1.0, 2.0)
                                        : double(profile.fftSize);
    // Both spectra are read only up to the shorter one's length, so one index is valid in each.
    scale.bins = std::min(mid.size(), side.size());
    if (scale.bins >= 1)
    {
        // The last bin's frequency, capped at Nyquist. With 1025 bins, 44100 Hz and FFT size 2048,
        // (1024·44100)/2048 = 22050, which equals 44100/2. With no bins, maxHz stays 0 and HasAxis
        // fails.
        scale.maxHz = std::min((double(scale.bins) - 1.0) * scale.sampleRate / scale.fftSize,
                               scale.sampleRate / 2.0);
    }

    // Start inverted so the first finite value sets both ends; if none is found, high > low fails
    // and the fallback range is used.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const std::vector<double>* spectrum : {&mid, &side})
    {
        for (const double value : *spectrum)
        {
            if (std::isfinite(value))
            {
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
    }
    // The widened span must stay finite for the levels to map.
    if (!(high > low) || !std::isfinite((high - low) * (1.0 + 2.0 * kScaleMargin)))
    {
        low = kFallbackLowDb;
        high = kFallbackHighDb;
    }
    scale.lowDb = low;
    scale.highDb = high;
    // For levels from -60 to 0, the span is 60 and the plot's range is -64.8 to 4.8.
    scale.yMin = low - kScaleMargin * (high - low);
    scale.yMax = high + kScaleMargin * (high - low);
    return scale;
}

double ToneMapFraction(double hz, double maxHz)
{
    // Natural logs of hz and maxHz, both measured from 20 Hz. With maxHz 20000, 1000 Hz gives ln
    // 50 / ln 1000 ≈ 3.91/6.91 ≈ 0.566. Callers check that maxHz is above 20 Hz first.
    const double fraction = (std::log(std::max(hz, kLowestHz)) - std::log(kLowestHz)) /
                            (std::log(maxHz) - std::log(kLowestHz));
    return Clamp01(fraction);
}

std::vector<ToneMapFrequencyLine> ToneMapFrequencyLines(int plotLeft, int plotRight, double maxHz)
{
    std::vector<ToneMapFrequencyLine> lines;
    // Written as a negated comparison so that a NaN top frequency also yields no lines.
    if (!(maxHz > kLowestHz))
    {
        return lines;
    }
    for (const FrequencyMark& mark : kFrequencyMarks)
    {
        if (mark.hz > maxHz)
        {
            continue;
        }
        const double x = plotLeft + (plotRight - plotLeft) * ToneMapFraction(mark.hz, maxHz);
        // Marks at or near the plot edges are dropped. With a plot from 0 to 500 and maxHz 20000,
        // the 20k mark lands at x = 500 and is dropped, while 50 Hz lands near x = 66 and is kept.
        if (x <= plotLeft + 6 || x >= plotRight - 6)
        {
            continue;
        }
        lines.push_back({x, mark.label});
    }
    return lines;
}

std::vector<double> ToneCurveColumnValues(const std::vector<double>& spectrum, int columns,
                                          const ToneMapScale& scale)
{
    std::vector<double> values;
    // Indices are bounded by both the scale's bin count and this spectrum's own length, so a
    // spectrum shorter than the scale expects is never overrun.
    const std::size_t n = std::min(scale.bins, spectrum.size());
    if (!scale.HasAxis() || n < 2 || columns < 2)
    {
        return values;
    }
    values.reserve(static_cast<std::size_t>(columns));
    const double logLow = std::log(kLowestHz);
    const double logSpan = std::log(scale.maxHz) - logLow;
    for (int i = 0; i < columns; ++i)
    {
        // Column 0 reads 20 Hz and the last column reads maxHz, with the columns between spaced
        // evenly in log frequency.
        const double hz = std::exp(logLow + logSpan * i / (columns - 1));
        // Held while still a double: the index of a huge FFT size would not fit.
        const double index = std::max(
            1.0, std::min(std::trunc(hz * scale.fftSize / scale.sampleRate), double(n - 1)));
        // The bin index is truncated and kept between 1 and n − 1, so bin 0 is never read. For
        // example, 20 Hz at FFT size 2048 and 44100 Hz gives 0.93, which truncates to 0 and is
        // raised to 1.
        const double value = spectrum[static_cast<std::size_t>(index)];
        if (std::isfinite(value))
        {
            values.push_back(value);
        }
        else
        {
            // +∞ maps to the highest finite level; −∞ and NaN (for which value > 0 is false) map
            // to the lowest.
            values.push_back(value > 0 ? scale.highDb : scale.lowDb);
        }
    }
    return values;
}

std::vector<Gdiplus::PointF> BuildToneCurvePoints(const std::vector<double>& spectrum,
                                                  const RECT& plot, const ToneMapScale& scale)
{
    // One column value is asked for per pixel of plot width, before the triangular smoothing.
    const std::vector<double> smoothed =
        SmoothCurveTriangular(ToneCurveColumnValues(spectrum, plot.right - plot.left, scale));
    std::vector<Gdiplus::PointF> points;
    points.reserve(smoothed.size());
    for (std::size_t i = 0; i < smoothed.size(); ++i)
    {
        // Successive points step one pixel to the right from plot.left, each at the y of its
        // smoothed level.
        points.emplace_back(REAL(plot.left + double(i)), REAL(LevelY(plot, scale, smoothed[i])));
    }
    return points;
}

void DrawToneCurve(Gdiplus::Graphics& graphics, const RECT& plot,
                   const std::vector<double>& spectrum, const std::vector<Gdiplus::PointF>& points,
                   ToneCurveLook look)
{
    if (spectrum.size() < 2 || points.size() < 2)
    {
        return;
    }
    Gdiplus::GraphicsPath area;
    std::vector<Gdiplus::PointF> outline;
    outline.reserve(points.size() + 2);
    // The outline runs from the bottom-left corner, along the curve, to the bottom-right corner,
    // and is closed there, so the fill covers the area under the curve.
    outline.emplace_back(REAL(plot.left), REAL(plot.bottom));
    outline.insert(outline.end(), points.begin(), points.end());
    outline.emplace_back(REAL(plot.right), REAL(plot.bottom));
    area.AddLines(outline.data(), static_cast<int>(outline.size()));
    area.CloseFigure();
    const Gdiplus::LinearGradientBrush fill = VerticalBrush(
        plot, Gdiplus::ColorFromRef(look.color, 0x34), Gdiplus::ColorFromRef(look.color, 0x03));
    graphics.FillPath(&fill, &area);

    // The wider, fainter glow is drawn before the line so that the line sits on top of it; round
    // joins keep the pixel-step corners smooth.
    Gdiplus::Pen glow(Gdiplus::ColorFromRef(look.color, look.glowAlpha), look.width + 2);
    glow.SetLineJoin(Gdiplus::LineJoinRound);
    graphics.DrawLines(&glow, points.data(), static_cast<int>(points.size()));
    Gdiplus::Pen line(Gdiplus::ColorFromRef(look.color, 0xC8), look.width);
    line.SetLineJoin(Gdiplus::LineJoinRound);
    graphics.DrawLines(&line, points.data(), static_cast<int>(points.size()));
}

RECT ToneMapPlot(const RECT& panel)
{
    // Insets leave room for the title above the plot and for the frequency labels, which are drawn
    // 5 pixels below its bottom.
    return {panel.left + 14, panel.top + 28, panel.right - 14, panel.bottom - 30};
}

ToneMapBackdrop ToneMapBackdropOf(const RECT& panel, const ReferenceProfile& profile,
                                  const ToneMapScale& scale)
{
    const RECT plot = ToneMapPlot(panel);
    ToneMapBackdrop backdrop;
    // The grid needs a plot at least 80 × 60 pixels and values in both spectra.
    backdrop.grid = plot.right - plot.left >= 80 && plot.bottom - plot.top >= 60 &&
                    !profile.midSpectrum.empty() && !profile.sideSpectrum.empty();
    // axisMaxHz stays 0 unless the grid is drawn and the scale has an axis. That 0 is what tells
    // DrawToneMapLevels to draw nothing.
    if (backdrop.grid && scale.HasAxis())
    {
        backdrop.axisMaxHz = scale.maxHz;
    }
    return backdrop;
}

void DrawToneMapBackdrop(Gdiplus::Graphics& graphics, const RECT& panel,
                         const ToneMapBackdrop& backdrop)
{
    const Gdiplus::Pen outline(Gdiplus::Color(kPanelOutline), 1.0f);
    PaintPanelFrame(graphics, panel, Gdiplus::Color(kToneMapTop), Gdiplus::Color(kToneMapBottom),
                    outline);
    DrawInspectorText(graphics, L"Tone Map", {10.5f}, kInspectorTitleText,
                      Box(panel.left + 16, panel.top + 10, 140, 16));
    // The frame and title are drawn even when the plot is too small or a spectrum is empty.
    if (!backdrop.grid)
    {
        return;
    }
    const RECT plot = ToneMapPlot(panel);
    const Gdiplus::Pen grid(Gdiplus::Color(kToneMapGrid), 1.0f);
    // Only the three inner quarter lines are drawn; the plot's top and bottom edges get no grid
    // line.
    for (int k = 1; k <= 3; ++k)
    {
        DrawHorizontalLine(graphics, grid, plot, plot.top + (plot.bottom - plot.top) * k * 0.25);
    }
    const Gdiplus::Pen frequencyLine(Gdiplus::Color(kFrequencyLine), 1.0f);
    for (const ToneMapFrequencyLine& line :
         ToneMapFrequencyLines(plot.left, plot.right, backdrop.axisMaxHz))
    {
        graphics.DrawLine(&frequencyLine, REAL(line.x), REAL(plot.top), REAL(line.x),
                          REAL(plot.bottom));
        DrawControlText(graphics, line.label, {8.0f}, kFrequencyLabel,
                        Box(line.x - 20, plot.bottom + 5, 40, 12), Gdiplus::StringAlignmentCenter,
                        Gdiplus::StringAlignmentNear);
    }
}

void DrawToneMapLevels(Gdiplus::Graphics& graphics, const RECT& panel,
                       const ReferenceProfile& profile, const ToneMapBackdrop& backdrop,
                       const ToneMapScale& scale)
{
    // Without two bins above 20 Hz the log axis has no span to draw on.
    if (backdrop.axisMaxHz == 0)
    {
        return;
    }
    const RECT plot = ToneMapPlot(panel);
    const Gdiplus::Pen reference(Gdiplus::Color(kReferenceLevel), 1.0f);
    // The 0 dB reference goes through LevelY, so when 0 dB lies outside the scale its line is
    // clamped onto the plot's top or bottom edge.
    DrawHorizontalLine(graphics, reference, plot, LevelY(plot, scale, 0.0));
    graphics.DrawLine(&reference, REAL(plot.left), REAL(plot.top), REAL(plot.left),
                      REAL(plot.bottom));

    // The side curve is drawn first, so the mid curve lies over it where they cross; the legend
    // comes last so that it stays on top.
    DrawToneCurve(graphics, plot, profile.sideSpectrum,
                  BuildToneCurvePoints(profile.sideSpectrum, plot, scale), kSideCurve);
    DrawToneCurve(graphics, plot, profile.midSpectrum,
                  BuildToneCurvePoints(profile.midSpectrum, plot, scale), kMidCurve);
    DrawToneMapLegend(graphics, plot);
}

// The scale must come first, because the backdrop's axis and the levels both depend on it.
void DrawToneMap(Gdiplus::Graphics& graphics, const RECT& panel, const ReferenceProfile& profile)
{
    const ToneMapScale scale = ToneMapScaleOf(profile);
    const ToneMapBackdrop backdrop = ToneMapBackdropOf(panel, profile, scale);
    DrawToneMapBackdrop(graphics, panel, backdrop);
    DrawToneMapLevels(graphics, panel, profile, backdrop, scale);
}

std::array<double, kStereoBandCount> ComputeBandWidths(const ReferenceProfile& profile)
{
    return StereoBandWidths(profile.sampleRate, profile.fftSize, profile.midSpectrum,
                            profile.sideSpectrum);
}

// Any mode other than 1 or 2 falls back to the field bloom, as DrawWidthView does.
const wchar_t* WidthViewTitle(int viewMode)
{
    switch (viewMode)
    {
    case 1:
        return L"Stereo Width Contour";
    case 2:
        return L"Stereo Width By Band";
    default:
        return L"Stereo Field Bloom";
    }
}

void DrawWidthPanelBackdrop(Gdiplus::Graphics& graphics, const RECT& panel, WidthPanelLook look)
{
    COLORREF top = kWidthPanelTop;
    COLORREF bottom = kWidthPanelBottom;
    Gdiplus::ARGB outlineColor = kPanelOutline;
    REAL outlineWidth = 1.0f;
    // Pressed wins over hover. It takes its own top shade and a 1.2-pixel, brighter outline, and
    // shares the lit bottom shade with hover.
    if (look.pressed)
    {
        top = kPressedWidthPanelTop;
        bottom = kLitWidthPanelBottom;
        outlineColor = kPressedPanelOutline;
        outlineWidth = 1.2f;
    }
    else if (look.hover)
    {
        top = kHoveredWidthPanelTop;
        bottom = kLitWidthPanelBottom;
        outlineColor = kHoveredPanelOutline;
    }
    const Gdiplus::Pen outline(Gdiplus::Color(outlineColor), outlineWidth);
    PaintPanelFrame(graphics, panel, Gdiplus::ColorFromRef(top), Gdiplus::ColorFromRef(bottom),
                    outline);
    // The accent line runs one pixel below the top edge and is inset 16 pixels from each side,
    // stronger when the panel is pressed.
    if (look.hover || look.pressed)
    {
        const Gdiplus::Pen accent(
            Gdiplus::ColorFromRef(kWidthPanelTopLine, look.pressed ? 0x3C : 0x22), 1.0f);
        graphics.DrawLine(&accent, REAL(panel.left + 16), REAL(panel.top + 1),
                          REAL(panel.right - 16), REAL(panel.top + 1));
    }
    // Only hover lightens the title; a press without hover keeps the normal title colour.
    DrawInspectorText(graphics, WidthViewTitle(look.viewMode), {10.5f},
                      look.hover ? kHoveredTitleText : kInspectorTitleText,
                      Box(panel.left + 16, panel.top + 10, 200, 16));
}

void DrawWidthView(Gdiplus::Graphics& graphics, const RECT& panel, const ReferenceProfile& profile,
                   int viewMode)
{
    if (profile.midSpectrum.empty() || profile.sideSpectrum.empty())
    {
        return;
    }
    // The band widths are recomputed from the spectra on each draw.
    const std::array<double, kStereoBandCount> widths = ComputeBandWidths(profile);
    switch (viewMode)
    {
    case 1:
        DrawWidthContour(graphics, panel, widths);
        break;
    case 2:
        DrawWidthByBand(graphics, panel, widths);
        break;
    default:
        DrawFieldBloom(graphics, panel, widths);
        break;
    }
}

void DrawWidthPanel(Gdiplus::Graphics& graphics, const RECT& panel, const ReferenceProfile& profile,
                    WidthPanelLook look)
{
    DrawWidthPanelBackdrop(graphics, panel, look);
    DrawWidthView(graphics, panel, profile, look.viewMode);
}

void DrawFieldBloom(Gdiplus::Graphics& graphics, const RECT& panel, std::span<const double> widths)
{
    // The bloom's plot is inset 40 pixels on each side, 52 from the top and 28 from the bottom.
    const RECT plot{panel.left + 40, panel.top + 52, panel.right - 40, panel.bottom - 28};
    PaintStereoBloom(graphics, plot, widths, BloomValueBox{38, 36});
}

// Draws the band widths as a filled smooth curve from the lowest band on the left to the highest
// on the right, with the band names underneath.
void DrawWidthContour(Gdiplus::Graphics& graphics, const RECT& panel,
                      std::span<const double> widths)
{
    const RECT plot{panel.left + 24, panel.top + 48, panel.right - 24, panel.bottom - 34};
    const double plotWidth = plot.right - plot.left;
    const double plotHeight = plot.bottom - plot.top;
    // A plot turned inside out by a small panel has nothing to show.
    if (plotWidth <= 0 || plotHeight <= 0 || widths.empty())
    {
        return;
    }
    const Gdiplus::Pen grid(Gdiplus::Color(kWidthLineGrid), 1.0f);
    // Four lines are drawn, the plot's top and bottom edges included, dividing its height into
    // thirds.
    for (int k = 0; k <= 3; ++k)
    {
        DrawHorizontalLine(graphics, grid, plot, plot.top + k * plotHeight / 3);
    }

    // At most kStereoBandCount widths are used, so the kStereoBands lookup below stays in range.
    const std::size_t n = std::min(widths.size(), kStereoBandCount);
    std::vector<Gdiplus::PointF> points;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Bands are spread evenly across the plot, and a single band sits at its left edge. With
        // six bands on a 300-pixel plot, they are 60 pixels apart.
        const double x = n < 2 ? plot.left : plot.left + plotWidth * double(i) / double(n - 1);
        // A width of 1 reaches the plot's top and 0 sits on its bottom, with out-of-range or NaN
        // widths clamped first.
        points.emplace_back(REAL(x), REAL(plot.bottom - Clamp01(widths[i]) * plotHeight));
    }
    // The fill's edge and the drawn line use the same tension, so they follow the same curve.
    constexpr REAL kTension = 0.35f;
    const int count = static_cast<int>(points.size());

    Gdiplus::GraphicsPath area;
    // The area runs from the bottom-left corner up to the first point, along the curve, and down
    // to the bottom-right corner.
    area.AddLine(REAL(plot.left), REAL(plot.bottom), points.front().X, points.front().Y);
    area.AddCurve(points.data(), count, kTension);
    area.AddLine(points.back().X, points.back().Y, REAL(plot.right), REAL(plot.bottom));
    area.CloseFigure();
    const Gdiplus::LinearGradientBrush fill =
        VerticalBrush(plot, Gdiplus::Color(kWidthAreaTop), Gdiplus::Color(kWidthAreaBottom));
    graphics.FillPath(&fill, &area);

    Gdiplus::GraphicsPath curve;
    curve.AddCurve(points.data(), count, kTension);
    // A 6-pixel glow is drawn under the 2-pixel line.
    Gdiplus::Pen glow(Gdiplus::Color(kWidthLineGlow), 6.0f);
    glow.SetLineJoin(Gdiplus::LineJoinRound);
    graphics.DrawPath(&glow, &curve);
    Gdiplus::Pen line(Gdiplus::Color(kWidthLine), 2.0f);
    line.SetLineJoin(Gdiplus::LineJoinRound);
    graphics.DrawPath(&line, &curve);

    // Each band name is centred in a 48-pixel box under its point.
    for (std::size_t i = 0; i < n; ++i)
    {
        DrawInspectorText(graphics, kStereoBands[i].name, {8.5f}, kBandLabel,
                          Box(points[i].X - 24, plot.bottom + 8, 48, 14));
    }
}

// Places the labels left to right. A label is skipped when it would start before the bar, end past
// it, or start within 10 pixels of the last label placed. A skipped label leaves lastRight
// unchanged, so the next one is checked against the last label actually placed.
std::array<std::optional<int>, kWidthScaleLabelCount>
PlaceWidthScaleLabels(int barLeft, int barWidth,
                      const std::array<int, kWidthScaleLabelCount>& labelWidths)
{
    std::array<std::optional<int>, kWidthScaleLabelCount> lefts;
    int lastRight = INT_MIN;
    for (std::size_t i = 0; i < kWidthScaleLabelCount; ++i)
    {
        const int x = static_cast<int>(std::lround(barLeft + kWidthScalePositions[i] * barWidth));
        const int w = labelWidths[i];
        // Each label is centred on its position. With barLeft 100 and barWidth 300, a 44-pixel
        // label at 0.22 spans 144..188, and a 48-pixel one at 0.42 starts at 202, which is past
        // 188 + 10, so both are placed.
        const int left = x - w / 2;
        // Compared in 64 bits: the edges of a huge bar must not wrap.
        if (left < barLeft || std::int64_t(left) + w > std::int64_t(barLeft) + barWidth ||
            std::int64_t(left) <= std::int64_t(lastRight) + 10)
        {
            continue;
        }
        lefts[i] = left;
        lastRight = left + w;
    }
    return lefts;
}

// Draws one horizontal bar per band, the highest band in the top row, each filled to its width,
// with the scale labels beneath the last row.
void DrawWidthByBand(Gdiplus::Graphics& graphics, const RECT& panel, std::span<const double> widths)
{
    const std::size_t n = std::min(widths.size(), kStereoBandCount);
    // The band names sit in a 70-pixel column starting 18 pixels in. The bars start 96 pixels in
    // and end 26 pixels before the right edge.
    const int barLeft = panel.left + 96;
    const int barWidth = panel.right - panel.left - 122;
    const int axisY = panel.bottom - 34;
    const int count = static_cast<int>(n);
    // Rows share the height from top + 40 to the axis, less 8-pixel gaps between them. With the
    // panel from 0 to 300 and six bands, (266 − 40 − 40) / 6 = 31.
    const int rowHeight = (axisY - 8 * (count - 1) - (panel.top + 40)) / std::max(1, count);

    const Gdiplus::SolidBrush track{Gdiplus::Color(kWidthBarTrack)};
    const Gdiplus::Pen trackEdge(Gdiplus::Color(kWidthBarTrackEdge), 1.0f);
    for (int row = 0; row < count; ++row)
    {
        // Rows run in reverse band order: row 0 shows the last band.
        const std::size_t band = n - 1 - static_cast<std::size_t>(row);
        const int y = panel.top + 48 + row * (rowHeight + 8);
        const double v = Clamp01(widths[band]);
        DrawInspectorText(graphics, kStereoBands[band].name, {9.0f}, kWidthBandLabel,
                          Box(panel.left + 18, y - 2, 70, 14));
        // Names are still drawn when the panel is too narrow for bars.
        if (barWidth <= 0)
        {
            continue;
        }
        Gdiplus::GraphicsPath trackPath;
        AddRoundedRectFigure(trackPath, REAL(barLeft), REAL(y), REAL(barWidth), 14, 5);
        graphics.FillPath(&track, &trackPath);
        graphics.DrawPath(&trackEdge, &trackPath);
        // Fills shorter than 2 pixels are skipped, since their rounded 5-pixel corners would not
        // fit.
        if (v * barWidth > 2)
        {
            const WidthBarShades shades = WidthBarShadesOf(v);
            // The gradient spans the whole track, not only the filled part, so a short bar shows
            // only the gradient's left end.
            const Gdiplus::LinearGradientBrush fill(
                Gdiplus::PointF(REAL(barLeft), REAL(y)),
                Gdiplus::PointF(REAL(barLeft + barWidth), REAL(y)), shades.left, shades.right);
            Gdiplus::GraphicsPath fillPath;
            AddRoundedRectFigure(fillPath, REAL(barLeft), REAL(y), REAL(v * barWidth), 14, 5);
            graphics.FillPath(&fill, &fillPath);
        }
    }
    if (barWidth <= 0)
    {
        return;
    }

    // The labels are measured with this font, and the widths are rounded up to whole pixels for
    // placement.
    const Gdiplus::Font font(L"Segoe UI", 8.5f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    std::array<int, kWidthScaleLabelCount> labelWidths{};
    for (std::size_t i = 0; i < kWidthScaleLabelCount; ++i)
    {
        Gdiplus::RectF bounds;
        graphics.MeasureString(kWidthScaleLabels[i], -1, &font, Gdiplus::PointF(0, 0), &bounds);
        labelWidths[i] = static_cast<int>(std::ceil(bounds.Width));
    }
    // Only the labels given a position are drawn, each in a box 2 pixels wider than its measured
    // width.
    const auto lefts = PlaceWidthScaleLabels(barLeft, barWidth, labelWidths);
    for (std::size_t i = 0; i < kWidthScaleLabelCount; ++i)
    {
        if (lefts[i])
        {
            DrawInspectorText(graphics, kWidthScaleLabels[i], {8.5f}, kWidthScaleLabel,
                              Box(*lefts[i], axisY + 8, labelWidths[i] + 2, 14));
        }
    }
}
