/*
 * Sets up the drawing modes and builds the shapes and backgrounds the controls paint with.
 * PaintBackdrop layers the control's colour, an optional body gradient and an optional frame. The
 * two control backgrounds differ only in the frame colour taken from the private constants.
 * AddRoundedRectFigure checks its arguments, so FillRoundedRect fills an empty path when a size is
 * zero or not finite.
 */
#include "controls/base/painting_helpers.h"

#include "controls/base/accent_shade.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr Gdiplus::ARGB kBodyTop = 0xFF0D0F12;
constexpr Gdiplus::ARGB kBodyBottom = 0xFF13161B;
// The high byte is alpha: both frames are white at low alpha, the value frame a little less
// transparent.
constexpr Gdiplus::ARGB kFrame = 0x18FFFFFF;
constexpr Gdiplus::ARGB kValueFrame = 0x1CFFFFFF;

} // namespace

void PrepareControlGraphics(Gdiplus::Graphics& graphics)
{
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
}

RoundCapPen::RoundCapPen(const Gdiplus::Color& color, double width)
    : Gdiplus::Pen(color, Gdiplus::REAL(width))
{
    SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
}

void AddRoundedRectFigure(Gdiplus::GraphicsPath& path, float x, float y, float width, float height,
                          float radius)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) ||
        !std::isfinite(radius) || width <= 0 || height <= 0)
    {
        return;
    }
    // Example: width 40, height 10, radius 8 gives r = 5 and d = 10, so the short sides become
    // full half circles; a negative radius gives 0 and a plain rectangle.
    const float r = std::clamp(radius, 0.0f, std::min(width, height) / 2);
    path.StartFigure();
    if (r == 0)
    {
        path.AddRectangle(Gdiplus::RectF(x, y, width, height));
        path.CloseFigure();
        return;
    }
    const float d = 2 * r;
    // Corner arcs run clockwise from the top-left, each a quarter turn inside a d × d square; the
    // path joins consecutive arcs with straight sides and CloseFigure adds the left edge.
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + width - d, y, d, d, 270, 90);
    path.AddArc(x + width - d, y + height - d, d, d, 0, 90);
    path.AddArc(x, y + height - d, d, d, 90, 90);
    path.CloseFigure();
}

void FillRoundedRect(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush, float x, float y,
                     float width, float height, float radius, const Gdiplus::Pen* outline)
{
    Gdiplus::GraphicsPath path;
    AddRoundedRectFigure(path, x, y, width, height, radius);
    graphics.FillPath(&brush, &path);
    if (outline != nullptr)
    {
        graphics.DrawPath(outline, &path);
    }
}

void PaintBackdrop(Gdiplus::Graphics& graphics, const RECT& rect, const ControlDrawState& state,
                   const BackdropLook& look)
{
    using Gdiplus::REAL;
    // Cleared first so a translucent gradient or frame blends over the control's own colour rather
    // than over whatever the buffer held.
    graphics.Clear(Gdiplus::ColorFromRef(state.backgroundColor));
    const REAL left = REAL(rect.left);
    const REAL top = REAL(rect.top);
    const REAL width = REAL(rect.right - rect.left);
    const REAL height = REAL(rect.bottom - rect.top);
    // Only both ends zero means no body; a gradient with one transparent end is still painted.
    if (state.drawBackground && (look.bodyTop != 0 || look.bodyBottom != 0))
    {
        const Gdiplus::LinearGradientBrush body(
            Gdiplus::PointF(left, top), Gdiplus::PointF(left, top + height),
            Gdiplus::Color(look.bodyTop), Gdiplus::Color(look.bodyBottom));
        graphics.FillRectangle(&body, left, top, width, height);
    }
    if (state.drawBorder)
    {
        const Gdiplus::Pen frame(Gdiplus::Color(look.frame), 1.0f);
        // The half-pixel offset with one less in width and height puts a rectangle 100 wide on
        // 0.5..99.5, the outermost ring of pixels.
        graphics.DrawRectangle(&frame, left + 0.5f, top + 0.5f, width - 1, height - 1);
    }
}

void PaintControlBackground(Gdiplus::Graphics& graphics, const RECT& rect,
                            const ControlDrawState& state)
{
    PaintBackdrop(graphics, rect, state, {kBodyTop, kBodyBottom, kFrame});
}

void PaintValueControlBackground(Gdiplus::Graphics& graphics, const RECT& rect,
                                 const ControlDrawState& state)
{
    PaintBackdrop(graphics, rect, state, {kBodyTop, kBodyBottom, kValueFrame});
}
