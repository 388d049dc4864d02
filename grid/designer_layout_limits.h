#pragma once

#include "controls/layout/designer_layout.h"

#include <string>
#include <vector>

// The ranges the designer edits a layout within. A layout file holds any int,
// and the designer's cells are summed and multiplied into pixels: held to these,
// every sum stays far inside int, and a repaint draws a bounded number of lines.
struct DesignerLimit
{
    const wchar_t* field;
    int low;
    int high;
};

// Cell edge and gap in pixels: a cell beyond a large screen edits nothing.
inline constexpr DesignerLimit kCellSizeLimit{L"cellSize", 1, 1024};
inline constexpr DesignerLimit kPaddingLimit{L"padding", 0, 1024};
// Cells and spans: as many as the control grid packs (GridPacker::kMaxCells).
// A span of 0 is kept: a page gives such an item its control's own span.
inline constexpr DesignerLimit kGridCellLimit{L"gridX/gridY", 0, 4095};
inline constexpr DesignerLimit kSpanLimit{L"spanX/spanY", 0, 4096};

inline constexpr int HeldTo(const DesignerLimit& limit, int value)
{
    return value < limit.low ? limit.low : value > limit.high ? limit.high : value;
}

// The longest text (in characters) a layout's item or page id keeps: more than
// any control shows on the largest screen, and short enough that laying it out
// again at each repaint costs nothing a user would notice.
inline constexpr size_t kLayoutTextLimit = 1024;

// The held values a message names one by one; the rest it counts.
inline constexpr size_t kNamedHeldValues = 8;

// "cellSize must be from 1 to 1024."
std::wstring LimitText(const DesignerLimit& limit);

// Holds the cell size, the padding and every item's cells and spans to their
// ranges, and the page id and every item's texts to kLayoutTextLimit
// characters. Returns one line per value changed, naming the field (and the
// item), what the file said and the range or length; empty when every value
// was in range.
std::vector<std::wstring> HoldToDesignerLimits(DesignerLayout& layout);

// The message for the lines HoldToDesignerLimits returned: the first
// kNamedHeldValues of them, then how many more values were held.
std::wstring HeldValuesText(const std::vector<std::wstring>& held);
