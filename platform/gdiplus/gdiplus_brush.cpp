/*
 * Brushes set a cairo source on a given context through ApplyTo, which returns false, leaving the
 * source alone, when the brush's geometry cannot make one, and true once it is set. A solid brush
 * sets one colour, and a linear gradient a padded linear pattern from its two points and stops. A
 * path gradient takes the first flattened figure of its path as its outline and the mean of its
 * points as its default centre. It paints a lone ellipse from the cached per-pixel raster and any
 * other shape as a mesh of triangles.
 */
#include "platform/gdiplus/gdiplus_brush.h"

#include "platform/gdiplus/gdiplus_ellipse_gradient.h"
#include "platform/gdiplus/gdiplus_path.h"
#include "platform/gdiplus/paint_guard.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Gdiplus
{

namespace
{

// Colour channels go from bytes to cairo's 0 to 1 range: 255 gives 1.0 and 128 about 0.502.
void SetSourceColor(cairo_t* cr, const Color& c)
{
    cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                          c.GetA() / 255.0);
}

void AddStop(cairo_pattern_t* pattern, double offset, const Color& c)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.GetR() / 255.0, c.GetG() / 255.0,
                                      c.GetB() / 255.0, c.GetA() / 255.0);
}

void SetCornerColor(cairo_pattern_t* pattern, unsigned corner, const Color& c)
{
    cairo_mesh_pattern_set_corner_color_rgba(pattern, corner, c.GetR() / 255.0, c.GetG() / 255.0,
                                             c.GetB() / 255.0, c.GetA() / 255.0);
}

} // namespace

Status SolidBrush::GetColor(Color* color) const
{
    // A null out-pointer fails without touching anything.
    if (color == nullptr)
    {
        return InvalidParameter;
    }
    *color = m_color;
    return Ok;
}

Status SolidBrush::SetColor(const Color& color)
{
    m_color = color;
    return Ok;
}

bool SolidBrush::ApplyTo(cairo_t* cr) const
{
    SetSourceColor(cr, m_color);
    return true;
}

LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1,
                                         const Color& c2)
    : m_p1(p1), m_p2(p2), m_stops{{0.0f, c1}, {1.0f, c2}}
{
}

LinearGradientBrush::LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1,
                                         const Color& c2)
    : LinearGradientBrush(ToPointF(p1), ToPointF(p2), c1, c2)
{
}

// For X=10, Y=20, Width=100, Height=50, horizontal runs (10,20) to (110,20) and backward diagonal
// runs (110,20) to (10,70).
LinearGradientBrush::LinearGradientBrush(const RectF& r, const Color& c1, const Color& c2,
                                         LinearGradientMode mode)
    : m_stops{{0.0f, c1}, {1.0f, c2}}
{
    switch (mode)
    {
    case LinearGradientModeHorizontal:
        m_p1 = {r.X, r.Y};
        m_p2 = {r.X + r.Width, r.Y};
        break;
    case LinearGradientModeVertical:
        m_p1 = {r.X, r.Y};
        m_p2 = {r.X, r.Y + r.Height};
        break;
    case LinearGradientModeForwardDiagonal:
        m_p1 = {r.X, r.Y};
        m_p2 = {r.X + r.Width, r.Y + r.Height};
        break;
    case LinearGradientModeBackwardDiagonal:
        m_p1 = {r.X + r.Width, r.Y};
        m_p2 = {r.X, r.Y + r.Height};
        break;
    }
}

LinearGradientBrush::LinearGradientBrush(const Rect& r, const Color& c1, const Color& c2,
                                         LinearGradientMode mode)
    : LinearGradientBrush(ToRectF(r), c1, c2, mode)
{
}

Status LinearGradientBrush::SetInterpolationColors(const Color* colors, const REAL* positions,
                                                   int count)
{
    // Bad input keeps the old stops and is kept in m_status; good input replaces every stop, with
    // positions taken as given, unsorted and unchecked.
    if (colors == nullptr || positions == nullptr || count < 2)
    {
        return m_status = InvalidParameter;
    }
    m_stops.clear();
    for (int i = 0; i < count; ++i)
    {
        m_stops.push_back({positions[i], colors[i]});
    }
    return Ok;
}

bool LinearGradientBrush::ApplyTo(cairo_t* cr) const
{
    // Equal end points give the gradient no direction, so no source is set.
    if (!AllFinite({m_p1.X, m_p1.Y, m_p2.X, m_p2.Y}) || (m_p1.X == m_p2.X && m_p1.Y == m_p2.Y))
    {
        return false;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_linear(m_p1.X, m_p1.Y, m_p2.X, m_p2.Y);
    for (const Stop& stop : m_stops)
    {
        // A stop at a non-finite position is dropped, and the rest still apply.
        if (std::isfinite(stop.position))
        {
            AddStop(pattern, stop.position, stop.color);
        }
    }
    // Beyond either end point the end colour carries on.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the source, so dropping this one leaves the pattern
    // alive.
    cairo_pattern_destroy(pattern);
    return true;
}

PathGradientBrush::PathGradientBrush(const GraphicsPath* path)
{
    if (path != nullptr)
    {
        // Only the first figure is kept. The centre is the mean of its points, not the area's
        // centroid: the square (0,0), (10,0), (10,10), (0,10) gives (5,5). A null or empty path
        // leaves the outline empty, and ApplyTo then refuses.
        m_isEllipse = path->IsSingleEllipse(&m_ellipse);
        const auto figures = path->Flatten();
        if (!figures.empty())
        {
            m_outline = figures.front();
        }
    }
    PointF sum;
    for (const PointF& p : m_outline)
    {
        sum.X += p.X;
        sum.Y += p.Y;
    }
    if (!m_outline.empty())
    {
        m_center = {sum.X / REAL(m_outline.size()), sum.Y / REAL(m_outline.size())};
    }
}

PathGradientBrush::PathGradientBrush(const PointF* points, int count)
{
    GraphicsPath path;
    // The polygon is built as a path and the path constructor's result assigned over this brush.
    path.AddPolygon(points, count);
    *this = PathGradientBrush(&path);
}

PathGradientBrush::~PathGradientBrush() = default;

Status PathGradientBrush::SetCenterPoint(const PointF& point)
{
    m_center = point;
    return Ok;
}

Status PathGradientBrush::GetCenterPoint(PointF* point) const
{
    if (point == nullptr)
    {
        return InvalidParameter;
    }
    *point = m_center;
    return Ok;
}

Status PathGradientBrush::SetCenterColor(const Color& color)
{
    m_centerColor = color;
    return Ok;
}

Status PathGradientBrush::SetSurroundColors(const Color* colors, int* count)
{
    if (colors == nullptr || count == nullptr || *count < 1)
    {
        return m_status = InvalidParameter;
    }
    // One surround colour is all the program uses; with several, the first
    // stands for all of them.
    m_surroundColor = colors[0];
    *count = 1;
    return Ok;
}

bool PathGradientBrush::ApplyTo(cairo_t* cr) const
{
    // A polygon needs three points, and every coordinate must be finite.
    if (m_outline.size() < 3 || !AllFinite(m_outline.data(), int(m_outline.size())) ||
        !AllFinite({m_center.X, m_center.Y}))
    {
        return false;
    }
    double minX = m_outline[0].X, maxX = minX, minY = m_outline[0].Y, maxY = minY;
    for (const PointF& p : m_outline)
    {
        minX = std::min(minX, double(p.X));
        maxX = std::max(maxX, double(p.X));
        minY = std::min(minY, double(p.Y));
        maxY = std::max(maxY, double(p.Y));
    }
    // Points all on one vertical or horizontal line have no area to fill.
    if (maxX - minX <= 0 || maxY - minY <= 0)
    {
        return false;
    }
    if (m_isEllipse)
    {
        cairo_surface_t* raster =
            EllipseGradientRaster(m_ellipse, m_center, m_centerColor, m_surroundColor);
        if (raster != nullptr)
        {
            // The raster's first pixel lies at the floors of the ellipse's X and Y. Nearest
            // filtering copies its pixels one to one, unsmoothed. A null raster, such as for a
            // centre outside the ellipse or too large a box, falls through to the mesh.
            const double originX = std::floor(m_ellipse.X);
            const double originY = std::floor(m_ellipse.Y);
            cairo_set_source_surface(cr, raster, originX, originY);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_surface_destroy(raster);
            return true;
        }
    }
    // A fan of triangles from the centre to the outline: the colour runs
    // linearly from the centre to every point of the outline.
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    const size_t n = m_outline.size();
    for (size_t i = 0; i < n; ++i)
    {
        const PointF& a = m_outline[i];
        // The modulo wraps the last point back to the first, closing the outline.
        const PointF& b = m_outline[(i + 1) % n];
        cairo_mesh_pattern_begin_patch(mesh);
        cairo_mesh_pattern_move_to(mesh, m_center.X, m_center.Y);
        cairo_mesh_pattern_line_to(mesh, a.X, a.Y);
        cairo_mesh_pattern_line_to(mesh, b.X, b.Y);
        SetCornerColor(mesh, 0, m_centerColor);
        SetCornerColor(mesh, 1, m_surroundColor);
        SetCornerColor(mesh, 2, m_surroundColor);
        // Cairo closes a three-sided patch back to its start, so corner 3 lies on the centre too
        // and takes the centre colour.
        SetCornerColor(mesh, 3, m_centerColor);
        cairo_mesh_pattern_end_patch(mesh);
    }
    cairo_set_source(cr, mesh);
    cairo_pattern_destroy(mesh);
    return true;
}

} // namespace Gdiplus
