#pragma once

// Internal to the painting layer: the Pango layouts that Graphics draws and
// measures strings with, kept between calls. A control draws the same labels
// on every paint, and laying a string out costs several times more than
// drawing it.

#include <pango/pangocairo.h>

#include <string>

namespace Gdiplus
{

// How a layout's lines are set. Fields left at their defaults are not set.
struct TextLines
{
    int width = -1; // Pango units
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
    bool wrapWordChar = false;
    int singleParagraph = -1; // -1 not set, else 0 or 1
    bool ellipsizeEnd = false;
    int height = -1; // Pango units

    bool operator==(const TextLines&) const = default;
};

// A layout of `utf8` in a family at an em size, drawn on `cr` (its target and
// transformation), and its logical width and height in pixels. The layout
// belongs to this thread's cache and is good until the next call.
struct TextLayout
{
    PangoLayout* layout;
    double width;
    double height;
};
TextLayout CachedTextLayout(cairo_t* cr, const std::string& utf8, const std::wstring& family,
                            double emPx, bool bold, bool italic, const TextLines& lines);

} // namespace Gdiplus
