/*
 * Drawing helpers shared by the analysis graphs: the background gradient, title and small text in
 * fixed sizes and colours, and a stroke for very long splines.
 */
#include "controls/graphs/graph_look.h"

#include "controls/base/control_text.h"

#include <algorithm>

namespace
{

constexpr Gdiplus::ARGB kBackgroundBottom = 0xFF12141A;
constexpr Gdiplus::ARGB kSmallText = 0x9CCCD0D4;

} // namespace

void PaintGraphBackground(Gdiplus::Graphics& graphics, const RECT& rect)
{
    PaintGraphBackground(graphics, rect, kGraphBackgroundTop, kBackgroundBottom);
}

void PaintGraphBackground(Gdiplus::Graphics& graphics, const RECT& rect, Gdiplus::ARGB topColour,
                          Gdiplus::ARGB bottomColour)
{
    const Gdiplus::REAL left = Gdiplus::REAL(rect.left);
    const Gdiplus::REAL top = Gdiplus::REAL(rect.top);
    const Gdiplus::REAL width = Gdiplus::REAL(rect.right - rect.left);
    const Gdiplus::REAL height = Gdiplus::REAL(rect.bottom - rect.top);
    // The gradient runs from the rectangle's top to its bottom edge, so it is vertical whatever
    // the width.
    const Gdiplus::LinearGradientBrush body(
        Gdiplus::PointF(left, top), Gdiplus::PointF(left, top + height), Gdiplus::Color(topColour),
        Gdiplus::Color(bottomColour));
    graphics.FillRectangle(&body, left, top, width, height);
}

void DrawGraphTitle(Gdiplus::Graphics& graphics, const wchar_t* text, Gdiplus::PointF origin)
{
    DrawControlTextAt(graphics, text, {11}, kGraphTitleText, origin);
}

void DrawGraphSmallText(Gdiplus::Graphics& graphics, const wchar_t* text, Gdiplus::PointF origin)
{
    DrawControlTextAt(graphics, text, {8.5f}, kSmallText, origin);
}

void DrawLongCurve(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen,
                   const std::vector<Gdiplus::PointF>& points, Gdiplus::REAL tension)
{
    constexpr std::size_t kSegmentsPerRun = 128;
    if (points.size() < 2)
    {
        return;
    }
    // Start, then three control points per segment: c1, c2, end.
    const std::vector<Gdiplus::PointF> beziers =
        Gdiplus::CardinalSplineToBeziers(points.data(), int(points.size()), tension, false);
    // With 385 Bézier points that is 128 segments, drawn as one run. With 400 points it is 133
    // segments, drawn as runs of 128 and 5.
    const std::size_t segments = (beziers.size() - 1) / 3;
    for (std::size_t first = 0; first < segments; first += kSegmentsPerRun)
    {
        const std::size_t count = std::min(kSegmentsPerRun, segments - first);
        Gdiplus::GraphicsPath run;
        // Each run starts at point 3 * first, which is the end point of the run before, so runs
        // join without a gap. A run of `count` segments needs 3 * count + 1 points.
        run.AddBeziers(&beziers[3 * first], int(3 * count + 1));
        graphics.DrawPath(&pen, &run);
    }
}
