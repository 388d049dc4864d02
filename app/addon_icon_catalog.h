#pragma once

#include "platform/mfc/dc.h"
#include "platform/win32/win_types.h"

#include <string>
#include <vector>

namespace Gdiplus
{
class Graphics;
}

// A developer's contact sheet of every add-on glyph: a title with the number
// of add-ons, then one card per add-on in registry order (its glyph over its
// id), row by row. Cards that would cross the bottom of the rectangle are not
// drawn, so a short rectangle shows only the first ones.

// The card grid's pitch and a card's size, in pixels.
constexpr int kCatalogCardWidth = 110;
constexpr int kCatalogCardHeight = 120;
constexpr int kCatalogColumnPitch = 118;
constexpr int kCatalogRowPitch = 128;
constexpr int kCatalogTitleHeight = 28; // from the rectangle's top to the first row

// The whole picture the "Save IconView" command writes, and where the cards
// go inside it.
constexpr int kCatalogBitmapWidth = 716;
constexpr int kCatalogBitmapHeight = 1348;
constexpr RECT kCatalogCardArea{8, 8, 708, 1340};
constexpr COLORREF kCatalogBackground = 0x100E0C;

struct AddonIconCatalogState
{
    RECT rect{0, 0, 0, 0};
    std::vector<std::string> ids; // add-on ids, in the order the cards go
};

// At least one column, however narrow the rectangle.
int AddonIconCatalogColumns(const RECT& rect);

// The top-left corners of the cards that fit, in card order; at most `count`.
std::vector<POINT> AddonIconCatalogCardOrigins(const RECT& rect, std::size_t count);

// "Addon Icon Catalog (<count> addons)".
std::wstring AddonIconCatalogTitle(std::size_t count);

// The add-on registry's ids in `rect`.
AddonIconCatalogState AddonIconCatalogStateFor(const RECT& rect);

// Paints nothing for an empty id list; leaves the background as it is.
void DrawAddonIconCatalog(Gdiplus::Graphics& graphics, const AddonIconCatalogState& state);

// The registry's catalogue into a device context, with the text and
// smoothing modes it is meant to be seen at.
void PaintAddonIconCatalog(CDC& dc, const RECT& rect);
