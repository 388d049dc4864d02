/*
 * Draws the pieces the mode pages share with GDI+: rounded rectangles filled flat or with a
 * vertical gradient, a strip's cleared backdrop with its bottom rule, the page body with a clipped
 * gloss, and text drawn or measured in one format. Each rounded shape is built by
 * AddRoundedRectFigure into a fresh path. DrawPageText and MeasurePageText both turn a
 * PageTextFormat into a StringFormat through FormatOf.
 */
#include "pages/page_painting.h"

#include "controls/base/painting_helpers.h"

#include <algorithm>
#include <cmath>

namespace
{

// Colours of the page body and its gloss, used only by PaintPageBody; kRule is the strip's bottom
// line.
constexpr Gdiplus::ARGB kBodyTop = 0xFF13161B;
constexpr Gdiplus::ARGB kBodyBottom = 0xFF0D0F12;
constexpr Gdiplus::ARGB kBodyOutline = 0x1CFFFFFF;
constexpr Gdiplus::ARGB kGlossTop = 0x0AFFFFFF;
constexpr Gdiplus::ARGB kGlossBottom = 0x00FFFFFF;
constexpr float kGlossShare = 0.42f;
constexpr Gdiplus::ARGB kRule = 0x22FFFFFF;

} // namespace

void FillRoundedGradient(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, float radius,
                         Gdiplus::ARGB top, Gdiplus::ARGB bottom, const Gdiplus::Pen* outline)
{
    Gdiplus::GraphicsPath path;
    AddRoundedRectFigure(path, rect.X, rect.Y, rect.Width, rect.Height, radius);
    // The gradient's end points are the rectangle's own top and bottom edges, so `top` and
    // `bottom` land exactly there whatever the radius.
    const Gdiplus::LinearGradientBrush brush(Gdiplus::PointF(rect.X, rect.Y),
                                             Gdiplus::PointF(rect.X, rect.Y + rect.Height),
                                             Gdiplus::Color(top), Gdiplus::Color(bottom));
    graphics.FillPath(&brush, &path);
    if (outline != nullptr)
    {
        graphics.DrawPath(outline, &path);
    }
}

void PaintRoundedRect(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, float radius,
                      const Gdiplus::Brush* fill, const Gdiplus::Pen* outline)
{
    Gdiplus::GraphicsPath path;
    AddRoundedRectFigure(path, rect.X, rect.Y, rect.Width, rect.Height, radius);
    if (fill != nullptr)
    {
        graphics.FillPath(fill, &path);
    }
    if (outline != nullptr)
    {
        graphics.DrawPath(outline, &path);
    }
}

void PaintStripBackground(Gdiplus::Graphics& graphics, int width, int height, COLORREF color)
{
    graphics.Clear(Gdiplus::ColorFromRef(color));
    const Gdiplus::Pen rule(Gdiplus::Color(kRule), 1.0f);
    // Half a pixel up so the 1 px rule fills the last row: for a height of 30 the line runs at
    // 29.5 and covers row 29.
    const auto bottom = Gdiplus::REAL(height) - 0.5f;
    graphics.DrawLine(&rule, 0.0f, bottom, Gdiplus::REAL(width), bottom);
}

void PaintPageBody(Gdiplus::Graphics& graphics, const Gdiplus::RectF& body, float radius)
{
    const Gdiplus::Pen outline(Gdiplus::Color(kBodyOutline), 1.0f);
    FillRoundedGradient(graphics, body, radius, kBodyTop, kBodyBottom, &outline);
    Gdiplus::GraphicsPath shape;
    AddRoundedRectFigure(shape, body.X, body.Y, body.Width, body.Height, radius);

    Gdiplus::Region saved;
    // The caller's clip is saved here and put back at the end, so the gloss clip does not outlast
    // this call.
    graphics.GetClip(&saved);
    graphics.SetClip(&shape);
    // For a body 100 px tall the gloss covers its top 42 px and fades out; the clip keeps its
    // corners rounded.
    const Gdiplus::RectF gloss(body.X, body.Y, body.Width, kGlossShare * body.Height);
    const Gdiplus::LinearGradientBrush shine(
        Gdiplus::PointF(gloss.X, gloss.Y), Gdiplus::PointF(gloss.X, gloss.Y + gloss.Height),
        Gdiplus::Color(kGlossTop), Gdiplus::Color(kGlossBottom));
    graphics.FillRectangle(&shine, gloss);
    graphics.SetClip(&saved);
}

Gdiplus::Font PagePointFont(float points, int style)
{
    // UnitPoint makes `points` a size in points rather than pixels.
    return Gdiplus::Font(L"Segoe UI", points, style, Gdiplus::UnitPoint);
}

namespace
{

Gdiplus::StringFormat FormatOf(PageTextFormat format)
{
    Gdiplus::StringFormat result(format.wrap ? 0 : Gdiplus::StringFormatFlagsNoWrap);
    result.SetAlignment(format.horizontal);
    result.SetLineAlignment(format.vertical);
    if (format.ellipsis)
    {
        result.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    }
    return result;
}

} // namespace

void DrawPageText(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                  Gdiplus::ARGB color, const Gdiplus::RectF& box, PageTextFormat format)
{
    // Written as !(x > 0) so a NaN width or height is rejected as well as zero or a negative one.
    if (text.empty() || !(box.Width > 0) || !(box.Height > 0))
    {
        return;
    }
    const Gdiplus::StringFormat layout = FormatOf(format);
    const Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    graphics.DrawString(text.c_str(), int(text.size()), &font, box, &layout, &brush);
}

float MeasurePageText(const Gdiplus::Graphics& graphics, const std::wstring& text,
                      const Gdiplus::Font& font)
{
    if (text.empty())
    {
        return 0.0f;
    }
    // A default format: near-aligned, on one line, no ellipsis.
    const Gdiplus::StringFormat layout = FormatOf({});
    Gdiplus::RectF measured;
    // A failed measurement or a non-finite width reads as 0, and the result is never negative.
    if (graphics.MeasureString(text.c_str(), int(text.size()), &font, Gdiplus::PointF(0, 0),
                               &layout, &measured) != Gdiplus::Ok ||
        !std::isfinite(measured.Width))
    {
        return 0.0f;
    }
    return std::max(measured.Width, 0.0f);
}
