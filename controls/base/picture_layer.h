#pragma once

#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/afxwin.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// Parts of a window's picture that change seldom but cost much to draw, kept
// as their finished pixels so that a repaint copies them instead of drawing
// them again. The layer has the size of the whole picture and holds each part
// in its own area: what a part's drawing routine draws is clipped to the
// area, so it draws everything that shows there (the background first) at
// the same places as on the picture, and the copy is then the same pixels.
// Like a window's paint bitmap the layer has no alpha: the background must
// cover the area (what it leaves shows black), and the copy is a plain blit.
class PictureLayer
{
public:
    using Painter = std::function<void(Gdiplus::Graphics&)>;

    explicit PictureLayer(std::size_t parts);

    // Puts `part` in `area` of a picture of `size` on `target`: copied from
    // the layer when it still holds the part there, else drawn into the layer
    // by `paint` first (on a graphics prepared as every control paints, at
    // the target's resolution). Parts whose areas overlap this one are drawn
    // again at their next paint. False, with nothing drawn, when the area is
    // empty, the part unknown or no layer can be made: the caller then draws
    // the part itself.
    bool Paint(Gdiplus::Graphics& target, CSize size, std::size_t part, const RECT& area,
               const Painter& paint);

    // The next Paint of `part` draws it again, as after a change of what it shows.
    void Invalidate(std::size_t part);

    // Whether the next Paint of `part` in this area copies without drawing.
    bool Holds(CSize size, std::size_t part, const RECT& area) const;

private:
    struct Part
    {
        RECT area{};
        bool valid = false;
    };

    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    CSize m_size;
    std::vector<Part> m_parts;
};
