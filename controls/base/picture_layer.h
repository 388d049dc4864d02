#pragma once

#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/afxwin.h"

#include <functional>
#include <memory>

// One part of a window's picture that changes seldom but costs much to draw,
// kept as its finished pixels so that a repaint copies it instead of drawing
// it again. The layer has the size of the whole picture and holds only its
// area: what the drawing routine draws is clipped to the area, so it draws
// everything that shows there (the background first) at the same places as
// on the picture, and the copy is then the same pixels.
class PictureLayer
{
public:
    using Painter = std::function<void(Gdiplus::Graphics&)>;

    // Puts `area` of a picture of `size` on `target`: copied from the layer
    // when it still holds that area, else drawn into the layer by `paint`
    // first (on a graphics prepared as every control paints, at the target's
    // resolution). False, with nothing drawn, when the area is empty or no
    // layer can be made: the caller then draws the part itself.
    bool Paint(Gdiplus::Graphics& target, CSize size, const RECT& area, const Painter& paint);

    // The next Paint draws again, as after a change of what the part shows.
    void Invalidate() { m_valid = false; }

    // Whether the next Paint of this area copies without drawing.
    bool Holds(CSize size, const RECT& area) const;

private:
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    CSize m_size;
    RECT m_area{};
    bool m_valid = false;
};
