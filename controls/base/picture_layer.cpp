/*
 * Keeps parts of a picture drawn once in an offscreen bitmap and copies them to the target on
 * later paints. Each part records the clipped area it last painted and whether its pixels are
 * still current. Paint redraws a part only when these do not match the request, and marks stale
 * any other part whose area the new drawing overlaps. A change of picture size or a missing bitmap
 * makes every part stale and brings a new bitmap.
 */
#include "controls/base/picture_layer.h"

#include "controls/base/painting_helpers.h"

namespace
{

// The part of `area` inside a picture of `size`.
RECT InsidePicture(CSize size, const RECT& area)
{
    RECT inside{};
    const RECT picture{0, 0, size.cx, size.cy};
    ::IntersectRect(&inside, &area, &picture);
    return inside;
}

} // namespace

PictureLayer::PictureLayer(std::size_t parts) : m_parts(parts)
{
}

void PictureLayer::Invalidate(std::size_t part)
{
    if (part < m_parts.size())
    {
        m_parts[part].valid = false;
    }
}

bool PictureLayer::Holds(CSize size, std::size_t part, const RECT& area) const
{
    if (part >= m_parts.size() || m_bitmap == nullptr || size != m_size)
    {
        return false;
    }
    // A picture 100 × 50 and area {80, 40, 120, 60} compare as {80, 40, 100, 50}, so a request
    // overhanging the picture can still match.
    const RECT inside = InsidePicture(size, area);
    return m_parts[part].valid && ::EqualRect(&inside, &m_parts[part].area);
}

bool PictureLayer::Paint(Gdiplus::Graphics& target, CSize size, std::size_t part, const RECT& area,
                         const Painter& paint)
{
    const RECT inside = InsidePicture(size, area);
    if (part >= m_parts.size() || ::IsRectEmpty(&inside))
    {
        return false;
    }
    if (!Holds(size, part, area))
    {
        if (m_bitmap == nullptr || size != m_size)
        {
            for (Part& each : m_parts)
            {
                each.valid = false;
            }
            m_bitmap =
                std::make_unique<Gdiplus::Bitmap>(size.cx, size.cy, Gdiplus::PixelFormat32bppRGB);
            m_size = size;
            // On failure the bitmap is dropped so the next Paint tries again; every part is
            // already stale.
            if (m_bitmap->GetLastStatus() != Gdiplus::Ok)
            {
                m_bitmap.reset();
                return false;
            }
        }
        // The new drawing overwrites the pixels of any part whose recorded area meets this one, so
        // those parts are redrawn before they are copied again.
        for (Part& other : m_parts)
        {
            RECT shared{};
            if (::IntersectRect(&shared, &other.area, &inside))
            {
                other.valid = false;
            }
        }
        {
            Gdiplus::Graphics layer(m_bitmap.get());
            PrepareControlGraphics(layer);
            layer.SetDpi(target.GetDpiY());
            layer.SetClip(Gdiplus::Rect(inside.left, inside.top, inside.right - inside.left,
                                        inside.bottom - inside.top));
            paint(layer);
        } // the layer's graphics is flushed to the bitmap here
        // Marked valid only after its drawing has reached the bitmap.
        m_parts[part] = {inside, true};
    }
    const Gdiplus::Rect place(inside.left, inside.top, inside.right - inside.left,
                              inside.bottom - inside.top);
    target.DrawImage(m_bitmap.get(), place, place.X, place.Y, place.Width, place.Height,
                     Gdiplus::UnitPixel);
    return true;
}
