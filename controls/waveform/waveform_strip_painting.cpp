/*
 * Paints the strip with GDI+ in layers, bottom to top: a background gradient, the rounded frame,
 * the two peak lanes, then either the view-range shading or the progress overlay, the edge grips,
 * and last the play-head. DrawWaveformStrip computes the layout from the rectangle's size and
 * hands the drawing of everything under the play-head to the state's PictureLayer as a callback.
 * It draws those layers itself when there is no layer or the layer's Paint returns false. The
 * play-head is then drawn on top at every paint, and only when there are peaks. Every function
 * reads the State snapshot and keeps nothing between calls.
 */
#include "controls/base/control_text.h"
#include "controls/base/painting_helpers.h"
#include "controls/waveform/waveform_strip_wnd.h"

#include <algorithm>
#include <cmath>

namespace
{

using Gdiplus::REAL;

// Colours are ARGB with alpha in the top byte, so most of the overlays below blend with what is
// already drawn.
constexpr Gdiplus::ARGB kStripBackgroundTop = 0xFF0F1113;
constexpr Gdiplus::ARGB kStripBackgroundBottom = 0xFF15181B;
constexpr Gdiplus::ARGB kFrameTop = 0xFF1F2327;
constexpr Gdiplus::ARGB kFrameBottom = 0xFF111316;
constexpr Gdiplus::ARGB kFrameEdge = 0xFF383E44;
constexpr Gdiplus::ARGB kFrameLight = 0x30FFFFFF;
constexpr Gdiplus::ARGB kNoPeaksLine = 0x2AC4CCD4;
constexpr Gdiplus::ARGB kStripCentreLine = 0x22BEC8D2;
constexpr Gdiplus::ARGB kLeftLane = 0xBC96C3EB;
constexpr Gdiplus::ARGB kRightLane = 0xB2E1C6AA;
constexpr Gdiplus::ARGB kOutsideRange = 0x84060708;
constexpr Gdiplus::ARGB kRange = 0x42A5583A;
constexpr Gdiplus::ARGB kRangeEdge = 0x6CAAD7FF;
constexpr Gdiplus::ARGB kGrip = 0x86AAD7FF;
constexpr Gdiplus::ARGB kLitGrip = 0xEBD2EBFF;
constexpr Gdiplus::ARGB kProgressVeil = 0x84445C70;
constexpr Gdiplus::ARGB kProgressStart = 0x9CDB516F;
constexpr Gdiplus::ARGB kProgressEnd = 0xC4E86E7E;
constexpr Gdiplus::ARGB kProgressTextShadow = 0xB4080A0C;
constexpr Gdiplus::ARGB kProgressText = 0xF2F4F0EC;
constexpr Gdiplus::ARGB kPlayheadGlow = 0x52FFEFC4;
constexpr Gdiplus::ARGB kPlayhead = 0xF2FFEFC4;

// A zoom at most this wide counts as none, and DrawLanes then spreads the whole track across the
// area.
constexpr double kNoWidth = 1e-4;

bool HasArea(const RECT& rect)
{
    return rect.right > rect.left && rect.bottom > rect.top;
}

// An empty or inverted rectangle draws nothing, so the shading can pass range edges that touch or
// pass the area's edges: a range starting at wave.left leaves no shade on its left.
void FillArgbRect(Gdiplus::Graphics& graphics, Gdiplus::ARGB color, int left, int top, int right,
                  int bottom)
{
    if (right <= left || bottom <= top)
    {
        return;
    }
    const Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    graphics.FillRectangle(&brush, left, top, right - left, bottom - top);
}

void VerticalLine(Gdiplus::Graphics& graphics, Gdiplus::ARGB color, REAL width, int x, int top,
                  int bottom)
{
    const Gdiplus::Pen pen(Gdiplus::Color(color), width);
    graphics.DrawLine(&pen, REAL(x), REAL(top), REAL(x), REAL(bottom));
}

void HorizontalLine(Gdiplus::Graphics& graphics, Gdiplus::ARGB color, int left, int right, int y)
{
    const Gdiplus::Pen pen(Gdiplus::Color(color), 1.0f);
    graphics.DrawLine(&pen, REAL(left), REAL(y), REAL(right), REAL(y));
}

// The light line starts and ends one radius in from the sides, so it stays clear of the rounded
// corners.
void DrawFrame(Gdiplus::Graphics& graphics, const RECT& wave, int radius)
{
    Gdiplus::GraphicsPath frame;
    AddRoundedRectFigure(frame, REAL(wave.left), REAL(wave.top), REAL(wave.right - wave.left),
                         REAL(wave.bottom - wave.top), REAL(radius));
    const Gdiplus::LinearGradientBrush fill(
        Gdiplus::PointF(0, REAL(wave.top)), Gdiplus::PointF(0, REAL(wave.bottom)),
        Gdiplus::Color(kFrameTop), Gdiplus::Color(kFrameBottom));
    graphics.FillPath(&fill, &frame);
    const Gdiplus::Pen edge(Gdiplus::Color(kFrameEdge), 1.0f);
    graphics.DrawPath(&edge, &frame);
    HorizontalLine(graphics, kFrameLight, wave.left + radius, wave.right - radius, wave.top + 1);
}

// One lane: a bar per pixel column, as tall as the loudest sample under it.
struct Lane
{
    // Not owned: it points into the peaks the State refers to, which live only for the paint.
    const std::vector<float>* values;
    // The lane's centre row and the half height of a bar whose value is 1.
    int centre;
    int halfHeight;
    Gdiplus::ARGB color;
};

// Column i shows time zoom.start + i * step, with step chosen so that the last column lands on
// zoom.end. That time as a fraction of the track picks the value at floor((size - 1) * fraction).
// For example, a 101-pixel area, a 0..10 s zoom, a 10 s track and 1001 values give step 0.1, and
// column 50 reads value 500.
void DrawLanes(Gdiplus::Graphics& graphics, const RECT& wave, const CWaveformStripWnd::State& state,
               const Lane (&lanes)[2])
{
    const int width = wave.right - wave.left;
    const double zoomWidth = state.zoom.Width() > kNoWidth ? state.zoom.Width() : state.duration;
    // A track of no length divides by 1 rather than by almost nothing.
    const double track = state.duration > kNoWidth ? state.duration : 1.0;
    // An area one pixel wide divides by 1, not by 0.
    const double step = zoomWidth / std::max(width - 1, 1);
    for (const Lane& lane : lanes)
    {
        const std::vector<float>& values = *lane.values;
        if (values.empty())
        {
            continue;
        }
        const Gdiplus::SolidBrush brush{Gdiplus::Color(lane.color)};
        // Safe from unsigned wrap-around because empty lanes were skipped above; since f is at
        // most 1, the index never passes the last value.
        const double last = static_cast<double>(values.size() - 1);
        for (int i = 0; i < width; ++i)
        {
            const double f = std::clamp((state.zoom.start + i * step) / track, 0.0, 1.0);
            const double held = values[std::size_t(last * f)];
            // Values are held to 0.01..1, so every column shows at least a sliver, and a NaN or
            // infinite value shows as that sliver.
            const double v = std::isfinite(held) ? std::clamp(held, 0.01, 1.0) : 0.01;
            const REAL half = REAL(v * lane.halfHeight);
            graphics.FillRectangle(&brush, REAL(wave.left + i), REAL(lane.centre) - half, 1.0f,
                                   2 * half);
        }
    }
}

// Without peaks, two faint lines sit 6 pixels above and below the middle, or 3 when the area is 18
// pixels tall or less. With peaks, an area from 0 to 100 has its middle at 50; each half is (50 -
// 8) / 2 = 21, the centres are at 26 and 74, and the bars span rows 5..47 and 53..95.
void DrawWaveform(Gdiplus::Graphics& graphics, const RECT& wave,
                  const CWaveformStripWnd::State& state, bool hasPeaks)
{
    const int mid = (wave.top + wave.bottom) / 2;
    if (!hasPeaks)
    {
        const int k = wave.bottom - wave.top > 18 ? 6 : 3;
        HorizontalLine(graphics, kNoPeaksLine, wave.left + 10, wave.right - 10, mid - k);
        HorizontalLine(graphics, kNoPeaksLine, wave.left + 10, wave.right - 10, mid + k);
        return;
    }
    // Each lane's centre comes from its height before a short strip raises it.
    const int upperHalf = (mid - wave.top - 8) / 2;
    const int upperCentre = wave.top + 5 + upperHalf;
    const int lowerHalf = (wave.bottom - mid - 8) / 2;
    const int lowerCentre = mid + 3 + lowerHalf;
    HorizontalLine(graphics, kStripCentreLine, wave.left + 6, wave.right - 6, mid);
    const Lane lanes[2] = {
        {&state.peaks->left, upperCentre, std::max(upperHalf, 2), kLeftLane},
        {&state.peaks->right, lowerCentre, std::max(lowerHalf, 2), kRightLane},
    };
    DrawLanes(graphics, wave, state, lanes);
}

// Darkens the area left and right of the range, tints the range, and draws a line at each of its
// edges.
void DrawViewRange(Gdiplus::Graphics& graphics, const RECT& wave, const RECT& range)
{
    FillArgbRect(graphics, kOutsideRange, wave.left, wave.top, range.left, wave.bottom);
    FillArgbRect(graphics, kOutsideRange, range.right, wave.top, wave.right, wave.bottom);
    FillArgbRect(graphics, kRange, range.left, range.top, range.right, range.bottom);
    VerticalLine(graphics, kRangeEdge, 1.0f, range.left, wave.top, wave.bottom);
    VerticalLine(graphics, kRangeEdge, 1.0f, range.right, wave.top, wave.bottom);
}

// The whole area is veiled, then a gradient bar grows from the range's left edge in proportion to
// the fraction. The bar is at least 2 pixels wide but never wider than the range: 200 pixels at
// 0.333 gives lround(66.6) = 67.
void DrawProgress(Gdiplus::Graphics& graphics, const RECT& wave, const RECT& range,
                  const CWaveformStripWnd::State& state)
{
    FillArgbRect(graphics, kProgressVeil, wave.left, wave.top, wave.right, wave.bottom);
    const int rangeWidth = range.right - range.left;
    const int filled = static_cast<int>(std::lround(rangeWidth * state.progressFraction));
    const int barWidth = std::min(std::max(filled, 2), rangeWidth);
    const Gdiplus::LinearGradientBrush bar(
        Gdiplus::PointF(REAL(range.left), 0), Gdiplus::PointF(REAL(range.left + barWidth), 0),
        Gdiplus::Color(kProgressStart), Gdiplus::Color(kProgressEnd));
    graphics.FillRectangle(&bar, range.left, range.top, barWidth, range.bottom - range.top);

    CString text;
    text.Format(L"%ls %d%%", static_cast<LPCTSTR>(state.progressText),
                static_cast<int>(std::lround(state.progressFraction * 100)));
    const Gdiplus::RectF box(REAL(wave.left), REAL(wave.top), REAL(wave.right - wave.left),
                             REAL(wave.bottom - wave.top));
    const ControlFont font{18, Gdiplus::FontStyleBold};
    // The shadow is the same text one pixel down and right, drawn first so the main text lies over
    // it.
    const Gdiplus::RectF shadow(box.X + 1, box.Y + 1, box.Width, box.Height);
    DrawControlText(graphics, text, font, kProgressTextShadow, shadow);
    DrawControlText(graphics, text, font, kProgressText, box);
}

// A 2-pixel bar centred on the edge column, kept 4 pixels inside the area's top and bottom.
void DrawGrip(Gdiplus::Graphics& graphics, const RECT& wave, int x, bool lit)
{
    FillArgbRect(graphics, lit ? kLitGrip : kGrip, x - 1, wave.top + 4, x + 1, wave.bottom - 4);
}

// Everything but the play-head: background, frame, lanes, range shading or
// progress, grips.
void DrawUnderPlayhead(Gdiplus::Graphics& graphics, CSize size, const WaveformLayout& layout,
                       const CWaveformStripWnd::State& state, bool hasPeaks)
{
    const RECT& wave = layout.waveRect;
    // The gradient's end is held at least one pixel below its start, so a client of no height
    // still gets two distinct points.
    const Gdiplus::LinearGradientBrush background(
        Gdiplus::PointF(0, 0), Gdiplus::PointF(0, REAL(std::max<int>(size.cy, 1))),
        Gdiplus::Color(kStripBackgroundTop), Gdiplus::Color(kStripBackgroundBottom));
    graphics.FillRectangle(&background, 0, 0, size.cx, size.cy);
    DrawFrame(graphics, wave, layout.cornerRadius);

    if (HasArea(wave))
    {
        DrawWaveform(graphics, wave, state, hasPeaks);
    }
    const int startX = TimeToX(state.view.start, wave, state.zoom);
    const int endX = TimeToX(state.view.end, wave, state.zoom);
    const RECT range = ViewRangeRect(wave, startX, endX);
    // Range shading needs peaks and gives way to the progress overlay, which shows even without
    // peaks.
    if (hasPeaks && !state.progressActive && HasArea(range))
    {
        DrawViewRange(graphics, wave, range);
    }
    if (state.progressActive && HasArea(range))
    {
        DrawProgress(graphics, wave, range, state);
    }
    if (!hasPeaks)
    {
        return;
    }
    // A grip is lit while the pointer hovers over its edge or while that edge is being dragged.
    const auto lit = [&](int zone) { return state.hoverZone == zone || state.dragZone == zone; };
    DrawGrip(graphics, wave, startX, lit(kZoneStartEdge));
    DrawGrip(graphics, wave, endX, lit(kZoneEndEdge));
}

void DrawPlayhead(Gdiplus::Graphics& graphics, const WaveformLayout& layout,
                  const CWaveformStripWnd::State& state)
{
    const RECT& wave = layout.waveRect;
    const int x = TimeToX(state.playhead, wave, state.zoom);
    // A wider, faint glow line goes under the line itself, and both extend a few pixels past the
    // area; PlayheadBand must cover this much.
    VerticalLine(graphics, kPlayheadGlow, REAL(layout.playheadWidth + 2), x, wave.top - 2,
                 wave.bottom + 2);
    VerticalLine(graphics, kPlayhead, REAL(layout.playheadWidth), x, wave.top - 3, wave.bottom + 3);
}

} // namespace

void DrawWaveformStrip(Gdiplus::Graphics& graphics, const RECT& rect,
                       const CWaveformStripWnd::State& state)
{
    const CSize size(rect.right - rect.left, rect.bottom - rect.top);
    const WaveformLayout layout = LayoutWaveformStrip(size, state.systemBorderWidth);
    // Both a record and at least one column are needed; lanes, range shading, grips and play-head
    // all depend on this flag.
    const bool hasPeaks = state.peaks != nullptr && state.peaks->HasColumns();
    const auto under = [&](Gdiplus::Graphics& target)
    { DrawUnderPlayhead(target, size, layout, state, hasPeaks); };
    if (state.underPlayhead == nullptr ||
        !state.underPlayhead->Paint(graphics, size, 0, RECT{0, 0, size.cx, size.cy}, under))
    {
        under(graphics);
    }
    if (hasPeaks)
    {
        DrawPlayhead(graphics, layout, state);
    }
}
