#pragma once

// Internal to the painting layer: the raster a path gradient brush paints an
// ellipse with.

#include "platform/gdiplus/gdiplus_types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Gdiplus
{

// How many pixels of a row are worked out at once. Every width gives the same
// pixels; a width the processor lacks falls back to the next narrower one.
enum class GradientLanes
{
    One = 1,
    Two = 2,
    Four = 4,
    Widest = Four,
};

// The same raster as EllipseGradientRaster below, made afresh and never kept.
cairo_surface_t* RasteriseEllipseGradient(const RectF& ellipse, const PointF& centre,
                                          const Color& inner, const Color& outer,
                                          GradientLanes lanes);

// The blend from `centre` to the outline of `ellipse` as premultiplied ARGB
// pixels, from the pixel at (floor(ellipse.X), floor(ellipse.Y)): along every
// ray from the centre the colour runs linearly from `inner` to `outer` where
// the ray meets the outline; outside the ellipse stays transparent. A new
// reference the caller destroys, or null for a centre on or outside the
// outline or a raster wider or higher than 32767 pixels. The last few are
// kept, so that an unchanged gradient is computed once.
cairo_surface_t* EllipseGradientRaster(const RectF& ellipse, const PointF& centre,
                                       const Color& inner, const Color& outer);

} // namespace Gdiplus
