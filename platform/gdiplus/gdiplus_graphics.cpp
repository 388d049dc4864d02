/*
 * Implements Graphics on top of a Cairo context. Each constructor saves the context's state and
 * copies its current transform into m_baseMatrix, and the destructor restores that state; the
 * context is flushed and destroyed only when this object created it from an image. Shape calls
 * check their input, build a GraphicsPath and go through Stroke or Fill into PaintPath, which
 * wraps the Cairo work in BeginPrimitive, save, restore and EndPrimitive. Outcomes pass through
 * Record, so GetLastStatus reports the latest one. Pixel offset changes rebuild the transform from
 * m_baseMatrix, so repeated changes never add up.
 */
#include "platform/gdiplus/gdiplus_graphics.h"

#include "platform/gdiplus/paint_guard.h"
#include "platform/win32/device_context.h"
#include "platform/win32/gdi.h"

#include <cairo.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cwchar>

namespace Gdiplus
{

namespace
{

// The platform's default pixel model puts pixel centres on whole coordinates;
// Cairo puts them on halves.
constexpr double kHalfPixel = 0.5;

} // namespace

// A null context records InvalidParameter and skips all setup, so every later call that tests m_cr
// fails without touching Cairo.
Graphics::Graphics(cairo_t* cr) : m_cr(cr)
{
    if (m_cr == nullptr)
    {
        m_lastStatus = InvalidParameter;
        return;
    }
    // Paired with the cairo_restore in the destructor, so the clip, antialias and transform set
    // through this object are undone when it goes away.
    cairo_save(m_cr);
    cairo_matrix_t base;
    cairo_get_matrix(m_cr, &base);
    // Stored in the order xx, yx, xy, yy, x0, y0, which is the argument order cairo_matrix_init
    // takes when ApplyPixelOffset and GetClipBounds rebuild this matrix.
    m_baseMatrix[0] = base.xx;
    m_baseMatrix[1] = base.yx;
    m_baseMatrix[2] = base.xy;
    m_baseMatrix[3] = base.yy;
    m_baseMatrix[4] = base.x0;
    m_baseMatrix[5] = base.y0;
    // Pushes the stored default modes to Cairo at once, so the context's antialias setting and
    // half-pixel shift agree with the getters from the start.
    SetSmoothingMode(SmoothingModeDefault);
    SetPixelOffsetMode(PixelOffsetModeDefault);
}

// A null image or an image without a surface delegates a null context, leaving the object in the
// InvalidParameter state.
Graphics::Graphics(Image* image)
    : Graphics(image != nullptr && image->Surface() != nullptr ? cairo_create(image->Surface())
                                                               : nullptr)
{
    // Only a context made by cairo_create here is owned; the destructor destroys nothing else.
    m_ownsContext = m_cr != nullptr;
}

Graphics::Graphics(HDC dc) : Graphics(brvl::win32::CairoOf(dc))
{
    // The vertical DPI serves both axes; a nonpositive value falls back to 96 in SetDpi.
    SetDpi(GetDeviceCaps(dc, LOGPIXELSY));
}

Graphics::~Graphics()
{
    if (m_cr == nullptr)
    {
        return;
    }
    // Must come before cairo_destroy, since it pops the state saved in the constructor.
    cairo_restore(m_cr);
    if (m_ownsContext)
    {
        // Finishes pending drawing on the image's surface before the context is released, so
        // readers of that surface see the pixels.
        cairo_surface_flush(cairo_get_target(m_cr));
        cairo_destroy(m_cr);
    }
}

// Const because m_lastStatus is mutable, which lets const queries such as GetClip record their
// outcome too.
Status Graphics::Record(Status status) const
{
    m_lastStatus = status;
    return status;
}

// Reading clears the status: two calls in a row give the failure and then Ok unless another call
// failed in between.
Status Graphics::GetLastStatus() const
{
    const Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

void Graphics::BeginPrimitive() const
{
    // Drops any path left on the context, so a primitive never strokes or fills leftover segments.
    cairo_new_path(m_cr);
}

void Graphics::EndPrimitive() const
{
    cairo_new_path(m_cr);
    // Every input is checked before it reaches Cairo; an error here is a bug in
    // those checks, and Cairo would silently drop all later drawing.
    assert(cairo_status(m_cr) == CAIRO_STATUS_SUCCESS);
}

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    // The mode is stored even without a context so the getter reports it; the InvalidParameter
    // returned here is not recorded.
    m_smoothing = mode;
    if (m_cr == nullptr)
    {
        return InvalidParameter;
    }
    // Only AntiAlias and HighQuality give grey antialiasing; every other mode, Default included,
    // turns it off.
    const bool antialias = mode == SmoothingModeAntiAlias || mode == SmoothingModeHighQuality;
    cairo_set_antialias(m_cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    return Ok;
}

// Starts from the saved base matrix rather than the current one, so calling this twice with a
// shifting mode still shifts by 0.5, not 1.0; it also discards any other transform set on the
// context since construction. Needs a non-null m_cr.
void Graphics::ApplyPixelOffset()
{
    cairo_matrix_t base;
    cairo_matrix_init(&base, m_baseMatrix[0], m_baseMatrix[1], m_baseMatrix[2], m_baseMatrix[3],
                      m_baseMatrix[4], m_baseMatrix[5]);
    cairo_set_matrix(m_cr, &base);
    // Half (and HighQuality) is Cairo's own model; the others shift by half a pixel.
    if (!(m_pixelOffset == PixelOffsetModeHalf || m_pixelOffset == PixelOffsetModeHighQuality))
    {
        cairo_translate(m_cr, kHalfPixel, kHalfPixel);
    }
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode)
{
    // Stored before the null check, like SetSmoothingMode, and likewise the InvalidParameter is
    // not recorded.
    m_pixelOffset = mode;
    if (m_cr == nullptr)
    {
        return InvalidParameter;
    }
    ApplyPixelOffset();
    return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint)
{
    // Kept only for the getter; nothing shown here passes it to Cairo.
    m_textHint = hint;
    return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    m_interpolation = mode;
    return Ok;
}

Status Graphics::Clear(const Color& color)
{
    if (m_cr == nullptr)
    {
        return Record(InvalidParameter);
    }
    cairo_save(m_cr);
    // SOURCE replaces pixels instead of blending, so a half-transparent colour leaves
    // half-transparent pixels; the clip still limits the area. The restore puts the previous
    // operator back.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    SolidBrush(color).ApplyTo(m_cr);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    // No path is built, but this still asserts that Cairo stayed out of its error state.
    EndPrimitive();
    return Record(Ok);
}

Status Graphics::SetClip(const RectF& rect)
{
    const Region region(rect);
    return SetClip(&region);
}

Status Graphics::SetClip(const Rect& rect)
{
    return SetClip(ToRectF(rect));
}

Status Graphics::SetClip(const GraphicsPath* path)
{
    // Checked here because Region is built from the dereferenced path.
    if (path == nullptr)
    {
        return Record(InvalidParameter);
    }
    const Region region(path);
    return SetClip(&region);
}

Status Graphics::SetClip(const Region* region)
{
    if (m_cr == nullptr || region == nullptr)
    {
        return Record(InvalidParameter);
    }
    // Copied so GetClip can hand back exactly what was set.
    m_clip = *region;
    // Cairo clips only ever intersect, so without this reset the new clip would be cut down by the
    // old one.
    cairo_reset_clip(m_cr);
    m_clip.ApplyClip(m_cr);
    EndPrimitive();
    return Record(Ok);
}

// Works even without a context, since it only copies the stored region.
Status Graphics::GetClip(Region* region) const
{
    if (region == nullptr)
    {
        return Record(InvalidParameter);
    }
    *region = m_clip;
    return Record(Ok);
}

Status Graphics::GetClipBounds(Rect* rect) const
{
    if (m_cr == nullptr || rect == nullptr)
    {
        return Record(InvalidParameter);
    }
    // Measured in device pixels: the base transform without the half-pixel
    // shift of the older pixel model.
    cairo_save(m_cr);
    // Temporarily switches to the base matrix so the extents come back in device pixels; the save
    // and restore put the shifted transform back.
    cairo_matrix_t base;
    cairo_matrix_init(&base, m_baseMatrix[0], m_baseMatrix[1], m_baseMatrix[2], m_baseMatrix[3],
                      m_baseMatrix[4], m_baseMatrix[5]);
    cairo_set_matrix(m_cr, &base);
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    cairo_restore(m_cr);
    // Clamping to half the int range keeps the width subtraction in range: unbounded extents give
    // left -1073741824 and right 1073741823, a width of 2147483647.
    const auto whole = [](double value)
    { return static_cast<int>(std::clamp(value, double(INT32_MIN / 2), double(INT32_MAX / 2))); };
    // Floor on the near edges and ceil on the far ones take in every partly covered pixel: x1 2.3
    // and x2 5.1 give left 2 and width 6 - 2 = 4.
    const int left = whole(std::floor(x1));
    const int top = whole(std::floor(y1));
    *rect = Rect(left, top, whole(std::ceil(x2)) - left, whole(std::ceil(y2)) - top);
    return Record(Ok);
}

Status Graphics::IntersectClip(const RectF& rect)
{
    // Intersects a copy and stores it through SetClip, so the clip can only narrow.
    Region region = m_clip;
    region.Intersect(rect);
    return SetClip(&region);
}

Status Graphics::ResetClip()
{
    // A default-constructed Region replaces the clip and lifts the old Cairo clip.
    const Region infinite;
    return SetClip(&infinite);
}

// Strokes with a pen or fills with a brush: both set themselves as the source
// and may decline (a degenerate gradient), which paints nothing.
template <typename Source>
Status Graphics::PaintPath(const Source* source, const GraphicsPath& path, void (*paint)(cairo_t*))
{
    if (m_cr == nullptr || source == nullptr)
    {
        return Record(InvalidParameter);
    }
    // A path that failed while being built hands its own status up.
    if (path.GetLastStatus() != Ok)
    {
        return Record(path.GetLastStatus());
    }
    BeginPrimitive();
    // The source's settings, such as colour and line width, are undone by the restore so they
    // never leak into the next primitive.
    cairo_save(m_cr);
    // A source that declines still yields Ok: nothing is painted, by design of the calling
    // contract.
    if (source->ApplyTo(m_cr))
    {
        // Replayed after the source is set and inside the save, so the new path meets the source's
        // settings.
        path.ReplayTo(m_cr);
        paint(m_cr);
    }
    cairo_restore(m_cr);
    EndPrimitive();
    return Record(Ok);
}

Status Graphics::Stroke(const Pen* pen, const GraphicsPath& path)
{
    // cairo_stroke and cairo_fill both consume the path they paint.
    return PaintPath(pen, path, cairo_stroke);
}

Status Graphics::Fill(const Brush* brush, const GraphicsPath& path)
{
    return PaintPath(brush, path, cairo_fill);
}

Status Graphics::DrawLine(const Pen* pen, const PointF& p1, const PointF& p2)
{
    if (!AllFinite({p1.X, p1.Y, p2.X, p2.Y}))
    {
        return Record(InvalidParameter);
    }
    // Only exactly equal endpoints are skipped; a line of tiny nonzero length is still stroked.
    if (p1.X == p2.X && p1.Y == p2.Y)
    {
        return Record(Ok); // a line of length 0 would be a round-capped dot
    }
    GraphicsPath path;
    path.AddLine(p1, p2);
    return Stroke(pen, path);
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    return DrawLine(pen, PointF(x1, y1), PointF(x2, y2));
}

Status Graphics::DrawLine(const Pen* pen, int x1, int y1, int x2, int y2)
{
    return DrawLine(pen, PointF(REAL(x1), REAL(y1)), PointF(REAL(x2), REAL(y2)));
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, int count)
{
    if (points == nullptr || count < 2 || !AllFinite(points, count))
    {
        return Record(InvalidParameter);
    }
    // Several points that are all the same would only give a dot, so nothing is drawn and Ok is
    // returned.
    if (AllCoincide(points, count))
    {
        return Record(Ok); // like a line of length 0
    }
    GraphicsPath path;
    path.AddLines(points, count);
    return Stroke(pen, path);
}

Status Graphics::DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3,
                            const PointF& p4)
{
    // No checks of its own; the only check is the path's status tested in PaintPath.
    GraphicsPath path;
    path.AddBezier(p1, p2, p3, p4);
    return Stroke(pen, path);
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect)
{
    if (!IsDrawableBox(rect))
    {
        return Record(InvalidParameter);
    }
    GraphicsPath path;
    path.AddRectangle(rect);
    return Stroke(pen, path);
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return DrawRectangle(pen, RectF(x, y, width, height));
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect)
{
    return DrawRectangle(pen, ToRectF(rect));
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect)
{
    if (!IsDrawableBox(rect))
    {
        return Record(InvalidParameter);
    }
    GraphicsPath path;
    path.AddRectangle(rect);
    return Fill(brush, path);
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return FillRectangle(brush, RectF(x, y, width, height));
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect)
{
    return FillRectangle(brush, ToRectF(rect));
}

Status Graphics::FillRectangle(const Brush* brush, int x, int y, int width, int height)
{
    return FillRectangle(brush, RectF(REAL(x), REAL(y), REAL(width), REAL(height)));
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect)
{
    if (!IsDrawableBox(rect))
    {
        return Record(InvalidParameter);
    }
    GraphicsPath path;
    path.AddEllipse(rect);
    return Stroke(pen, path);
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return DrawEllipse(pen, RectF(x, y, width, height));
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& rect)
{
    if (!IsDrawableBox(rect))
    {
        return Record(InvalidParameter);
    }
    GraphicsPath path;
    path.AddEllipse(rect);
    return Fill(brush, path);
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return FillEllipse(brush, RectF(x, y, width, height));
}

Status Graphics::DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    if (!IsDrawableBox(rect) || !AllFinite({startAngle, sweepAngle}))
    {
        return Record(InvalidParameter);
    }
    // Only an exact zero is skipped; any nonzero sweep, however small, is stroked.
    if (sweepAngle == 0)
    {
        return Record(Ok); // Cairo would draw a round-capped dot
    }
    GraphicsPath path;
    path.AddArc(rect, startAngle, sweepAngle);
    return Stroke(pen, path);
}

Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle)
{
    return DrawArc(pen, RectF(x, y, width, height), startAngle, sweepAngle);
}

Status Graphics::DrawPie(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    if (!IsDrawableBox(rect) || !AllFinite({startAngle, sweepAngle}))
    {
        return Record(InvalidParameter);
    }
    if (sweepAngle == 0)
    {
        return Record(Ok);
    }
    GraphicsPath path;
    path.AddPie(rect, startAngle, sweepAngle);
    return Stroke(pen, path);
}

Status Graphics::FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    if (!IsDrawableBox(rect) || !AllFinite({startAngle, sweepAngle}))
    {
        return Record(InvalidParameter);
    }
    if (sweepAngle == 0)
    {
        return Record(Ok);
    }
    GraphicsPath path;
    path.AddPie(rect, startAngle, sweepAngle);
    return Fill(brush, path);
}

Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height,
                         REAL startAngle, REAL sweepAngle)
{
    return FillPie(brush, RectF(x, y, width, height), startAngle, sweepAngle);
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, int count)
{
    // Two points are enough here, since closing them strokes a segment there and back; filling
    // needs three.
    if (points == nullptr || count < 2 || !AllFinite(points, count))
    {
        return Record(InvalidParameter);
    }
    if (AllCoincide(points, count))
    {
        return Record(Ok); // like a line of length 0
    }
    GraphicsPath path;
    path.AddLines(points, count);
    // Joins the last point back to the first, so the outline is stroked as one closed figure.
    path.CloseFigure();
    return Stroke(pen, path);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, int count, FillMode fillMode)
{
    if (points == nullptr || count < 3 || !AllFinite(points, count))
    {
        return Record(InvalidParameter);
    }
    // The fill mode goes into the path, which decides how self-crossing outlines are filled.
    GraphicsPath path(fillMode);
    path.AddPolygon(points, count);
    return Fill(brush, path);
}

Status Graphics::DrawCurve(const Pen* pen, const PointF* points, int count, REAL tension)
{
    if (points == nullptr || count < 2 || !AllFinite(points, count) || !std::isfinite(tension))
    {
        return Record(InvalidParameter);
    }
    if (AllCoincide(points, count))
    {
        return Record(Ok); // like a line of length 0
    }
    GraphicsPath path;
    path.AddCurve(points, count, tension);
    return Stroke(pen, path);
}

Status Graphics::DrawClosedCurve(const Pen* pen, const PointF* points, int count, REAL tension)
{
    // Unlike DrawCurve, coincident points are not skipped here.
    if (points == nullptr || count < 3 || !AllFinite(points, count) || !std::isfinite(tension))
    {
        return Record(InvalidParameter);
    }
    GraphicsPath path;
    path.AddClosedCurve(points, count, tension);
    return Stroke(pen, path);
}

Status Graphics::FillClosedCurve(const Brush* brush, const PointF* points, int count,
                                 FillMode fillMode, REAL tension)
{
    if (points == nullptr || count < 3 || !AllFinite(points, count) || !std::isfinite(tension))
    {
        return Record(InvalidParameter);
    }
    GraphicsPath path(fillMode);
    path.AddClosedCurve(points, count, tension);
    return Fill(brush, path);
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    // Checked because Stroke takes the path by reference.
    if (path == nullptr)
    {
        return Record(InvalidParameter);
    }
    return Stroke(pen, *path);
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (path == nullptr)
    {
        return Record(InvalidParameter);
    }
    return Fill(brush, *path);
}

} // namespace Gdiplus
