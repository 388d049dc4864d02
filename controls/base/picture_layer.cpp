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

bool PictureLayer::Holds(CSize size, const RECT& area) const
{
    const RECT inside = InsidePicture(size, area);
    return m_valid && m_bitmap != nullptr && size == m_size && ::EqualRect(&inside, &m_area);
}

bool PictureLayer::Paint(Gdiplus::Graphics& target, CSize size, const RECT& area,
                         const Painter& paint)
{
    const RECT inside = InsidePicture(size, area);
    if (::IsRectEmpty(&inside))
    {
        return false;
    }
    if (!Holds(size, area))
    {
        m_valid = false;
        if (m_bitmap == nullptr || size != m_size)
        {
            m_bitmap = std::make_unique<Gdiplus::Bitmap>(size.cx, size.cy);
            m_size = size;
            if (m_bitmap->GetLastStatus() != Gdiplus::Ok)
            {
                m_bitmap.reset();
                return false;
            }
        }
        {
            Gdiplus::Graphics layer(m_bitmap.get());
            PrepareControlGraphics(layer);
            layer.SetDpi(target.GetDpiY());
            layer.SetClip(Gdiplus::Rect(inside.left, inside.top, inside.right - inside.left,
                                        inside.bottom - inside.top));
            // Whatever an earlier area left here must not show through.
            layer.Clear(Gdiplus::Color(0, 0, 0, 0));
            paint(layer);
        } // the layer's graphics is flushed to the bitmap here
        m_area = inside;
        m_valid = true;
    }
    const Gdiplus::Rect place(m_area.left, m_area.top, m_area.right - m_area.left,
                              m_area.bottom - m_area.top);
    target.DrawImage(m_bitmap.get(), place, place.X, place.Y, place.Width, place.Height,
                     Gdiplus::UnitPixel);
    return true;
}
