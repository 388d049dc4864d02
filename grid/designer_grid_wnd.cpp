/*
 * Implements a grid window for designing control layouts: items sit on a cell grid, can be moved
 * or resized with the mouse, can be deleted with the Delete key, and can be added from catalog
 * entries. The model methods change `layout`, selection and preview fields. Before each change
 * they collect `DecorationRects()`, and afterwards `RepaintChanged` invalidates those old
 * rectangles together with the new ones. `OnPaint` takes a `State` snapshot through `GetState` and
 * hands it to the static `Draw`. `Draw` uses `Geometry` to map cells to pixels and `ItemsToPaint`
 * with `CoverMap` to skip items hidden under opaque pictures. A drag runs from `OnLButtonDown`
 * (with capture) through `OnMouseMove` previews to `OnLButtonUp` or a lost capture, and both of
 * those end in `EndDrag`.
 */
#include "grid/designer_grid_wnd.h"

#include "controls/base/double_buffered_paint.h"
#include "controls/base/live_window.h"
#include "grid/designer_layout_limits.h"
#include "grid/designer_previews.h"
#include "grid/placed_item_pictures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

IMPLEMENT_DYNAMIC(CDesignerGridWnd, CWnd)

BEGIN_MESSAGE_MAP(CDesignerGridWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace
{

// Colours are Gdiplus ARGB values with alpha in the top byte, so the fills and outlines below are
// partly transparent overlays on the grid.
constexpr Gdiplus::ARGB kBackground = 0xFF0C0E10;
constexpr Gdiplus::ARGB kGridLine = 0xFF22262C;
constexpr Gdiplus::ARGB kSelectionFrame = 0xDCE58452;
constexpr Gdiplus::ARGB kResizeFrame = 0xF0FFD65C;
constexpr Gdiplus::ARGB kHandleFill = 0xDCE58452;
constexpr Gdiplus::ARGB kHandleOutline = 0xFFFAF0E8;
constexpr Gdiplus::ARGB kItemBorder = 0x30FFFFFF;
constexpr Gdiplus::ARGB kValidFill = 0x1CE58452;
constexpr Gdiplus::ARGB kInvalidFill = 0x2EE04848;
constexpr Gdiplus::ARGB kValidOutline = 0x78FFD65C;
constexpr Gdiplus::ARGB kInvalidOutline = 0xBEFF5656;
constexpr Gdiplus::ARGB kDropOutline = 0xDCE58452;

// Far beyond any client, yet with room for sums without overflow.
constexpr std::int64_t kCoordinateLimit = std::int64_t(1) << 28;

// Clamps a 64-bit pixel coordinate into plus or minus kCoordinateLimit before narrowing, so the
// cast to int never truncates. For example, gridX 2,000,000,000 at pitch 40 becomes 268,435,456.
int HeldCoordinate(std::int64_t value)
{
    return static_cast<int>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

void SetSteps(DesignerItem& item, std::vector<std::string> labels, int selected)
{
    // The count is read before the move, because the moved-from vector may be left empty.
    item.stepCount = static_cast<int>(labels.size());
    item.stepLabels = std::move(labels);
    item.selectedIndex = selected;
}

void NoFrame(DesignerItem& item)
{
    item.drawBorder = false;
    item.drawBackground = false;
}

// Two items' cell rectangles meet; spans of 0 or less cover nothing.
bool CellsIntersect(std::int64_t col, std::int64_t row, std::int64_t spanX, std::int64_t spanY,
                    const DesignerItem& item)
{
    // Ranges are half-open, so items that only touch do not meet. For example, col 0 with spanX 2
    // against an item at gridX 2: the test 2 < 0 + 2 fails. Sums are taken in 64 bits so spans
    // near INT_MAX cannot wrap.
    return col < std::int64_t(item.gridX) + item.spanX && item.gridX < col + spanX &&
           row < std::int64_t(item.gridY) + item.spanY && item.gridY < row + spanY && spanX > 0 &&
           spanY > 0 && item.spanX > 0 && item.spanY > 0;
}

Gdiplus::RectF InsetF(const RECT& r, float inset)
{
    // Shrinks the rectangle by `inset` on every side. A 40-pixel width with inset 0.75 becomes
    // 38.5, starting at left + 0.75.
    return Gdiplus::RectF(float(r.left) + inset, float(r.top) + inset,
                          float(r.right - r.left) - 2.0f * inset,
                          float(r.bottom - r.top) - 2.0f * inset);
}

// Items are painted off-screen at their full size first. One far larger than
// any screen (a stored span in the hundreds) would cost gigabytes on every
// repaint, so it shows its frame only.
constexpr std::int64_t kLargestItemPicture = std::int64_t(4096) * 4096;

// Worth an off-screen picture: partly within the client, and of a size that a
// repaint can afford.
bool Paintable(const RECT& a, SIZE size)
{
    // The area is taken in 64 bits because a clamped rectangle can be about 2^29 pixels on a side.
    const std::int64_t area = std::int64_t(a.right - a.left) * (a.bottom - a.top);
    // An empty or reversed rectangle, such as one from a span of 0, fails the right > left or
    // bottom > top test and gets no picture.
    return a.right > 0 && a.bottom > 0 && a.left < size.cx && a.top < size.cy && a.right > a.left &&
           a.bottom > a.top && area <= kLargestItemPicture;
}

void DrawHandle(Gdiplus::Graphics& graphics, const RECT& handle)
{
    const Gdiplus::SolidBrush fill{Gdiplus::Color(kHandleFill)};
    graphics.FillRectangle(&fill, handle.left, handle.top, CDesignerGridWnd::kHandleSize,
                           CDesignerGridWnd::kHandleSize);
    // The half-pixel offset puts the 1-pixel outline on pixel centres so it stays crisp.
    const Gdiplus::Pen outline(Gdiplus::Color(kHandleOutline), 1.0f);
    graphics.DrawRectangle(&outline, float(handle.left) + 0.5f, float(handle.top) + 0.5f, 9.0f,
                           9.0f);
}

void DrawGridLines(Gdiplus::Graphics& graphics, int pitch, SIZE size)
{
    const int origin = CDesignerGridWnd::kOrigin;
    const Gdiplus::Pen pen(Gdiplus::Color(kGridLine), 1.0f);
    // A client narrower or shorter than the origin gets no lines in that direction.
    if (size.cx >= origin)
    {
        // The loop runs in 64 bits so the final step past a size near INT_MAX cannot overflow.
        // Each line is shifted half a pixel to fill one whole pixel column.
        for (std::int64_t x = origin; x <= size.cx; x += pitch)
        {
            graphics.DrawLine(&pen, float(x) + 0.5f, float(origin), float(x) + 0.5f,
                              float(size.cy));
        }
    }
    if (size.cy >= origin)
    {
        for (std::int64_t y = origin; y <= size.cy; y += pitch)
        {
            graphics.DrawLine(&pen, float(origin), float(y) + 0.5f, float(size.cx),
                              float(y) + 0.5f);
        }
    }
}

// An item's reach on screen: its cells, and for the selected item also the
// handles that stick out past them.
RECT ItemReach(const RECT& rect, bool selected)
{
    RECT reach = rect;
    if (selected)
    {
        // The handles straddle the item's right and bottom edges, so a selected item's reach is
        // larger than its cells.
        const RECT widthHandle = CDesignerGridWnd::Geometry::WidthHandle(rect);
        const RECT heightHandle = CDesignerGridWnd::Geometry::HeightHandle(rect);
        ::UnionRect(&reach, &reach, &widthHandle);
        ::UnionRect(&reach, &reach, &heightHandle);
    }
    return reach;
}

bool ContainsRect(const RECT& outer, const RECT& inner)
{
    // The test is inclusive, so a rectangle contains itself.
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // Rounds toward negative infinity rather than toward zero. FloorDiv(-1, 40): -1 / 40 is 0, the
    // remainder -1 is non-zero and the signs differ, giving -1. FloorDiv(7, 40) is 0.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// What opaque pictures cover of the paint area, cell by cell. Items sit on
// the cells, so every item's rectangle is a block of cells and the gaps
// between them: marking those pieces records exactly the pixels it covers, in
// a map no larger than the area's cells and gaps. The last few rectangles are
// also kept whole, which settles a pile on the same cells at once.
class CoverMap
{
public:
    // Pieces alternate cell, gap, cell, gap when there is padding, and are cells only without it.
    // `m_left`/`m_top` are the pieces of the area's first pixel, and `m_columns`/`m_rows` count
    // the pieces up to its last pixel, so the map spans exactly the area.
    CoverMap(const CDesignerGridWnd::Geometry& geometry, const RECT& area)
        : m_cell(geometry.cellSize), m_pitch(geometry.Pitch()),
          m_pieces(geometry.padding > 0 ? 2 : 1), m_left(Piece(area.left)), m_top(Piece(area.top)),
          m_columns(Piece(area.right - 1) - m_left + 1), m_rows(Piece(area.bottom - 1) - m_top + 1),
          m_covered(size_t(m_columns * m_rows), 0)
    {
    }

    // `rect` lies within the area.
    bool Covers(const RECT& rect) const
    {
        // A rectangle inside any of the last few whole covers is settled without walking the map.
        // Only the first `m_next` slots are filled until the ring has wrapped.
        if (std::any_of(m_recent.begin(),
                        m_recent.begin() + std::ptrdiff_t(std::min(m_next, m_recent.size())),
                        [&rect](const RECT& cover) { return ContainsRect(cover, rect); }))
        {
            return true;
        }
        // Every piece row and column the rectangle touches must be marked. A single 0 in any row
        // means some pixels are still exposed.
        for (std::int64_t row = Piece(rect.top) - m_top; row <= Piece(rect.bottom - 1) - m_top;
             ++row)
        {
            const auto first = m_covered.begin() + row * m_columns;
            if (std::find(first + (Piece(rect.left) - m_left),
                          first + (Piece(rect.right - 1) - m_left) + 1,
                          0) != first + (Piece(rect.right - 1) - m_left) + 1)
            {
                return false;
            }
        }
        return true;
    }

    // `rect`, an item's rectangle within the area, is covered.
    void Add(const RECT& rect)
    {
        // Marks every piece the rectangle touches, so the map's precision depends on item
        // rectangles starting and ending on piece boundaries.
        for (std::int64_t row = Piece(rect.top) - m_top; row <= Piece(rect.bottom - 1) - m_top;
             ++row)
        {
            const auto first = m_covered.begin() + row * m_columns;
            std::fill(first + (Piece(rect.left) - m_left),
                      first + (Piece(rect.right - 1) - m_left) + 1, 1);
        }
        // The ring keeps the last eight rectangles. `m_next` counts every Add, and the modulo
        // picks the oldest slot to overwrite.
        m_recent[m_next++ % m_recent.size()] = rect;
    }

private:
    // The cell or gap a pixel coordinate falls in, counted from the origin.
    std::int64_t Piece(std::int64_t pixel) const
    {
        // Maps a pixel to a piece index. With cellSize 30 and padding 10 (pitch 40), offsets 0–29
        // are piece 0, 30–39 piece 1 (a gap) and 40–69 piece 2. Negative offsets map to negative
        // pieces through FloorDiv.
        const std::int64_t offset = pixel - CDesignerGridWnd::kOrigin;
        const std::int64_t pitch = FloorDiv(offset, m_pitch);
        // Without padding the pitch equals the cell, so the remainder is always below m_cell and
        // no gap pieces arise.
        const bool inGap = offset - pitch * m_pitch >= m_cell;
        return pitch * m_pieces + (inGap ? 1 : 0);
    }

    std::int64_t m_cell;
    std::int64_t m_pitch;
    std::int64_t m_pieces; // a cell and its gap, or a cell alone without gaps
    std::int64_t m_left;
    std::int64_t m_top;
    std::int64_t m_columns;
    std::int64_t m_rows;
    // One byte per piece, row-major with `m_columns` per row: 1 means covered by an opaque
    // picture, 0 means not.
    std::vector<std::uint8_t> m_covered;
    std::array<RECT, 8> m_recent{};
    size_t m_next = 0;
};

// The indices of the items a paint must draw, topmost first: those whose reach
// meets the clip, less those whose reach there lies under opaque pictures
// above them. A copied picture covers its pixels exactly only when whole
// coordinates are pixel corners, as in every window's paint.
std::vector<size_t> ItemsToPaint(Gdiplus::Graphics& graphics, const CDesignerGridWnd::State& state,
                                 PlacedItemPictures& pictures)
{
    Gdiplus::Rect clip;
    graphics.GetClipBounds(&clip);
    const RECT client{0, 0, state.size.cx, state.size.cy};
    const RECT clipRect{clip.X, clip.Y, clip.X + clip.Width, clip.Y + clip.Height};
    RECT area{};
    std::vector<size_t> shown;
    // A clip outside the client leaves nothing to draw.
    if (!::IntersectRect(&area, &client, &clipRect))
    {
        return shown;
    }
    const Gdiplus::PixelOffsetMode offset = graphics.GetPixelOffsetMode();
    // Only half-pixel offset modes place a copied picture exactly on its pixels. In other modes
    // nothing is ever counted as covering, and every item meeting the widened area is drawn.
    const bool exactCopies =
        offset == Gdiplus::PixelOffsetModeHalf || offset == Gdiplus::PixelOffsetModeHighQuality;
    if (!exactCopies)
    {
        // Drawing shifted by half a pixel reaches one pixel further.
        ::InflateRect(&area, 1, 1);
    }
    const CDesignerGridWnd::Geometry geometry = CDesignerGridWnd::GeometryOf(state.layout);
    CoverMap covered(geometry, area);
    // Walks from the last item, which is painted last and so lies on top, down to the first, so
    // each item is tested only against covers above it.
    for (size_t index = state.layout.items.size(); index-- > 0;)
    {
        const DesignerItem& item = state.layout.items[index];
        const RECT rect = geometry.ItemRect(item);
        // The reach is tested so a selected item's handles are drawn even when its cells lie under
        // something else.
        const RECT reach = ItemReach(rect, item.instanceId == state.selectedId);
        RECT seen{};
        if (!::IntersectRect(&seen, &reach, &area) || covered.Covers(seen))
        {
            continue;
        }
        shown.push_back(index);
        RECT visible{};
        // Only the item's cells, not its handles, are added as cover, and only when its picture is
        // both drawn and reported by `pictures.Covers` for that rectangle.
        if (exactCopies && Paintable(rect, state.size) && ::IntersectRect(&visible, &rect, &area) &&
            pictures.Covers(rect, item))
        {
            covered.Add(visible);
        }
    }
    return shown;
}

// Counters stop at INT_MAX rather than wrapping to ids the layout may hold.
int TakeNext(int& counter)
{
    // Returns the current value and advances it. At INT32_MAX it keeps returning INT32_MAX.
    const int taken = counter;
    if (counter < INT32_MAX)
    {
        ++counter;
    }
    return taken;
}

} // namespace

// Builds an unplaced item from a catalog entry. The label defaults to the kind name, and the
// parameter id is "ITEM_" plus the counter; 32 bytes hold any int. The switch then seeds each kind
// with sample text, values or steps so it shows something when placed. Callers set gridX and
// gridY.
DesignerItem MakeSampleDesignerItem(const ControlCatalogEntry& entry, int instanceId, int counter,
                                    bool drawBorder, bool drawBackground)
{
    DesignerItem item;
    item.instanceId = instanceId;
    item.kind = static_cast<ControlKind>(entry.kind);
    item.internalName = entry.kindName;
    item.label = entry.kindName;
    item.spanX = entry.spanX;
    item.spanY = entry.spanY;
    item.drawBorder = drawBorder;
    item.drawBackground = drawBackground;
    char id[32];
    std::snprintf(id, sizeof id, "ITEM_%d", counter);
    item.parameterId = id;
    switch (item.kind)
    {
    case ControlKind::TextTitle:
        item.label = "Section Title";
        NoFrame(item);
        break;
    case ControlKind::TextCaption:
        item.label = "Small description";
        NoFrame(item);
        break;
    case ControlKind::TextCaptionBlock:
        item.label = "Details";
        item.toolTip = "Short supporting text.";
        NoFrame(item);
        break;
    case ControlKind::TextLabelStrip:
        item.label = "Text Label";
        break;
    case ControlKind::ValueReadout:
        item.label = "Readout";
        item.textValue = "12.3 dB";
        break;
    case ControlKind::TextBlock:
        item.label = "Title";
        item.toolTip = "Wrapped text block.\r\nSecond line.";
        break;
    case ControlKind::StereoFieldGraph:
        item.label = "Stereo Field";
        item.textValue = "Polar stereo graph";
        NoFrame(item);
        break;
    case ControlKind::CorrelationMeter:
        item.label = "Correlation";
        item.textValue = "Stereo phase correlation";
        NoFrame(item);
        break;
    case ControlKind::Goniometer:
        item.label = "Goniometer";
        item.textValue = "Stereo shape scope";
        NoFrame(item);
        break;
    case ControlKind::PeakSymmetryGraph:
        item.label = "Peak Symmetry";
        item.textValue = "Positive and negative peak balance";
        NoFrame(item);
        break;
    case ControlKind::NeedleMeter:
        item.value = 0.35;
        item.displayMin = -20.0;
        item.displayMax = 6.0;
        item.displayDecimals = 1;
        item.displaySuffix = " dB";
        break;
    case ControlKind::SevenSegmentDisplay:
        item.label = "LUFS";
        item.textValue = "-9.8";
        break;
    case ControlKind::NixieDisplay:
        item.label = "Counter";
        item.textValue = "1234";
        break;
    case ControlKind::OutputMeter:
        item.label = "Out";
        item.value = 0.62;
        item.secondaryValue = 0.74;
        item.hasSecondaryValue = true;
        break;
    case ControlKind::SteppedKnob:
    case ControlKind::SmallSteppedKnob:
        SetSteps(item, {"A", "B", "C", "D", "E"}, 2);
        break;
    case ControlKind::MenuBar:
        item.label = "Mode";
        SetSteps(item, {"Apprentice", "Maester"}, 0);
        break;
    case ControlKind::SegmentSwitch:
        item.label = "Focus";
        SetSteps(item, {"Low", "Mid", "High"}, 1);
        break;
    case ControlKind::ToggleSwitch:
        item.toggleValue = true;
        break;
    case ControlKind::PanelLight:
        item.label.clear();
        item.value = 1.0;
        item.drawBorder = false;
        break;
    case ControlKind::RoundTransportButton:
        item.label.clear();
        item.textValue = "play";
        item.value = 0.0;
        break;
    case ControlKind::ABMonitorSwitch:
        item.label = "MONITOR";
        item.selectedIndex = 0;
        item.value = 0.0;
        break;
    default:
        break;
    }
    return item;
}

// ---------------------------------------------------------------- geometry

CDesignerGridWnd::Geometry CDesignerGridWnd::GeometryOf(const DesignerLayout& layout)
{
    // Cell size and padding pass through HeldTo with their limits before any rectangle is derived,
    // so an extreme stored layout stays within the limits.
    return Geometry{HeldTo(kCellSizeLimit, layout.cellSize), HeldTo(kPaddingLimit, layout.padding)};
}

RECT CDesignerGridWnd::Geometry::CellRect(int gridX, int gridY, int spanX, int spanY) const
{
    const std::int64_t pitch = Pitch();
    const std::int64_t left = kOrigin + std::int64_t(gridX) * pitch;
    const std::int64_t top = kOrigin + std::int64_t(gridY) * pitch;
    // Inner padding is counted between spanned cells but not after the last one. With cell 30,
    // padding 10 and span 3, the width is 90 + 20 = 110. A span of 0 gives a width of -padding, a
    // reversed rectangle that paints and intersects nothing.
    const std::int64_t width = std::int64_t(spanX) * cellSize + (std::int64_t(spanX) - 1) * padding;
    const std::int64_t height =
        std::int64_t(spanY) * cellSize + (std::int64_t(spanY) - 1) * padding;
    return RECT{HeldCoordinate(left), HeldCoordinate(top), HeldCoordinate(left + width),
                HeldCoordinate(top + height)};
}

RECT CDesignerGridWnd::Geometry::ItemRect(const DesignerItem& item) const
{
    return CellRect(item.gridX, item.gridY, item.spanX, item.spanY);
}

RECT CDesignerGridWnd::Geometry::WidthHandle(const RECT& item)
{
    // The handle is centred on the item's right edge and vertically centred, so half of it lies
    // outside the cells.
    const int left = item.right - kHandleSize / 2;
    const int top = item.top + (item.bottom - item.top - kHandleSize) / 2;
    return RECT{left, top, left + kHandleSize, top + kHandleSize};
}

RECT CDesignerGridWnd::Geometry::HeightHandle(const RECT& item)
{
    // The handle is centred on the item's bottom edge and horizontally centred, half outside the
    // cells.
    const int left = item.left + (item.right - item.left - kHandleSize) / 2;
    const int top = item.bottom - kHandleSize / 2;
    return RECT{left, top, left + kHandleSize, top + kHandleSize};
}

// ---------------------------------------------------------------- drawing

void CDesignerGridWnd::Draw(Gdiplus::Graphics& graphics, const State& state)
{
    // The whole surface is cleared here, which is why `OnEraseBkgnd` skips erasing.
    graphics.Clear(Gdiplus::Color(kBackground));
    const Geometry geometry = GeometryOf(state.layout);
    DrawGridLines(graphics, geometry.Pitch(), state.size);

    PlacedItemPictures ownPictures;
    // When the state carries no cache, a local one serves this paint only and is discarded
    // afterwards.
    PlacedItemPictures& pictures = state.pictures ? *state.pictures : ownPictures;
    const std::vector<size_t> shown = ItemsToPaint(graphics, state, pictures);
    // `shown` is topmost-first, so walking it in reverse paints lower items first and lets later
    // items overdraw them.
    for (auto index = shown.rbegin(); index != shown.rend(); ++index)
    {
        const DesignerItem& item = state.layout.items[*index];
        const RECT rect = geometry.ItemRect(item);
        if (Paintable(rect, state.size))
        {
            pictures.Draw(graphics, rect, item);
        }
        if (item.instanceId == state.selectedId)
        {
            const bool resizing = state.dragMode == DragWidth || state.dragMode == DragHeight;
            // The frame is inset by half its width so the stroke stays inside the item. It is
            // thicker while a resize is under way.
            const float width = resizing ? 2.5f : 1.5f;
            const Gdiplus::Pen frame(Gdiplus::Color(resizing ? kResizeFrame : kSelectionFrame),
                                     width);
            graphics.DrawRectangle(&frame, InsetF(rect, width / 2.0f));
            DrawHandle(graphics, Geometry::WidthHandle(rect));
            DrawHandle(graphics, Geometry::HeightHandle(rect));
        }
        else if (item.drawBorder)
        {
            const Gdiplus::Pen border(Gdiplus::Color(kItemBorder), 1.0f);
            const Gdiplus::RectF r = InsetF(rect, 0.0f);
            // A 1-pixel border drawn on pixel centres, wholly inside the item's rectangle.
            graphics.DrawRectangle(&border, r.X + 0.5f, r.Y + 0.5f, r.Width - 1.0f,
                                   r.Height - 1.0f);
        }
    }

    // Drag and drop previews are drawn after every item, so they always show on top and are never
    // culled.
    if (state.dragPreviewVisible)
    {
        const RECT rect = geometry.CellRect(state.dragPreviewCell.x, state.dragPreviewCell.y,
                                            state.dragPreviewSpan.cx, state.dragPreviewSpan.cy);
        const Gdiplus::RectF r = InsetF(rect, 0.0f);
        const Gdiplus::SolidBrush fill{
            Gdiplus::Color(state.dragPreviewValid ? kValidFill : kInvalidFill)};
        graphics.FillRectangle(&fill, r);
        Gdiplus::Pen outline(
            Gdiplus::Color(state.dragPreviewValid ? kValidOutline : kInvalidOutline),
            state.dragPreviewValid ? 1.5f : 1.0f);
        // An invalid spot is shown with a thinner dashed outline and a reddish fill.
        if (!state.dragPreviewValid)
        {
            outline.SetDashStyle(Gdiplus::DashStyleDash);
        }
        graphics.DrawRectangle(&outline, r.X + 0.5f, r.Y + 0.5f, r.Width - 1.0f, r.Height - 1.0f);
    }

    if (state.dropPreviewVisible)
    {
        const RECT rect = geometry.ItemRect(state.dropPreviewItem);
        if (Paintable(rect, state.size))
        {
            pictures.Draw(graphics, rect, state.dropPreviewItem);
        }
        const Gdiplus::Pen outline(Gdiplus::Color(kDropOutline), 2.0f);
        const Gdiplus::RectF r = InsetF(rect, 0.0f);
        graphics.DrawRectangle(&outline, r.X + 1.0f, r.Y + 1.0f, r.Width - 2.0f, r.Height - 2.0f);
    }
}

CDesignerGridWnd::State CDesignerGridWnd::GetState() const
{
    State state;
    // The snapshot copies the whole layout, so `Draw` never reads members that change while it
    // runs.
    state.layout = layout;
    state.selectedId = selectedId;
    state.dragMode = dragMode;
    state.dropPreviewVisible = dropPreviewVisible;
    state.dropPreviewItem = dropPreviewItem;
    state.dragPreviewVisible = dragPreviewVisible;
    state.dragPreviewCell = dragPreviewCell;
    state.dragPreviewSpan = dragPreviewSpan;
    state.dragPreviewValid = dragPreviewValid;
    state.pictures = m_pictures.get();
    // Without a window the size stays as `State` leaves it.
    if (::IsWindow(m_hWnd))
    {
        CRect client;
        GetClientRect(&client);
        state.size = SIZE{client.Width(), client.Height()};
    }
    return state;
}

// ---------------------------------------------------------------- model

CDesignerGridWnd::CDesignerGridWnd() = default;
CDesignerGridWnd::~CDesignerGridWnd() = default;

BOOL CDesignerGridWnd::Create(const RECT& rect, CWnd* parent)
{
    // The class has no background brush, and CS_HREDRAW/CS_VREDRAW repaint the whole client on
    // resize. WS_TABSTOP lets the window take focus, which Delete needs.
    const LPCTSTR windowClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    return CreateEx(0, windowClass, L"BrimvaleDesignerGridWnd",
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, rect,
                    parent, kControlId);
}

void CDesignerGridWnd::Repaint()
{
    // The check lets model methods run before `Create` or after destruction. FALSE skips erasing.
    if (::IsWindow(m_hWnd))
    {
        Invalidate(FALSE);
    }
}

// Lists the screen areas that depend on selection and previews: the selected item with its
// handles, the drag preview and the drop preview. Callers take this list before a change so
// `RepaintChanged` can clear the old decorations.
std::vector<RECT> CDesignerGridWnd::DecorationRects() const
{
    // One pixel more for the edges antialiasing softens.
    const auto padded = [](RECT rect)
    {
        ::InflateRect(&rect, 1, 1);
        return rect;
    };
    std::vector<RECT> rects;
    const Geometry geometry = GeometryOf(layout);
    for (const DesignerItem& item : layout.items)
    {
        if (item.instanceId == selectedId)
        {
            rects.push_back(padded(ItemReach(geometry.ItemRect(item), true)));
        }
    }
    if (dragPreviewVisible)
    {
        rects.push_back(padded(geometry.CellRect(dragPreviewCell.x, dragPreviewCell.y,
                                                 dragPreviewSpan.cx, dragPreviewSpan.cy)));
    }
    if (dropPreviewVisible)
    {
        rects.push_back(padded(geometry.ItemRect(dropPreviewItem)));
    }
    return rects;
}

void CDesignerGridWnd::RepaintChanged(const std::vector<RECT>& before)
{
    if (!::IsWindow(m_hWnd))
    {
        return;
    }
    // Invalidating both the old and the new rectangles repaints decorations that moved or vanished
    // as well as those that appeared.
    for (const std::vector<RECT>& rects : {before, DecorationRects()})
    {
        for (const RECT& rect : rects)
        {
            InvalidateRect(&rect, FALSE);
        }
    }
}

bool CDesignerGridWnd::TellSelection()
{
    // The selected id goes in WPARAM and this window in LPARAM. Callers repaint only when this
    // returns true.
    return TellParentOf(*this, WMU_DESIGNER_SELECTION, WPARAM(selectedId),
                        reinterpret_cast<LPARAM>(this));
}

// Returns the first item with the id, or nullptr. The pointer is valid only until `layout.items`
// changes.
DesignerItem* CDesignerGridWnd::FindItem(int instanceId)
{
    for (DesignerItem& item : layout.items)
    {
        if (item.instanceId == instanceId)
        {
            return &item;
        }
    }
    return nullptr;
}

void CDesignerGridWnd::SetLayout(const DesignerLayout& source)
{
    // Passing the window's own layout skips the copy but still redoes the counters below.
    if (&source != &layout)
    {
        layout = source;
        // Another layout's pictures would only hold memory.
        m_pictures.reset();
    }
    // The item counter never starts below 1. The next instance id follows the largest id in use,
    // saturating at INT32_MAX; an empty layout starts at 1.
    layout.nextItemCounter = std::max(layout.nextItemCounter, 1);
    int largest = 0;
    for (const DesignerItem& item : layout.items)
    {
        largest = std::max(largest, item.instanceId);
    }
    nextInstanceId = largest < INT32_MAX ? largest + 1 : INT32_MAX;
    Repaint();
}

bool CDesignerGridWnd::IsAreaFree(int excludedId, int col, int row, int spanX, int spanY) const
{
    // `excludedId` lets a dragged item be tested without colliding with itself.
    return std::none_of(layout.items.begin(), layout.items.end(),
                        [&](const DesignerItem& item) {
                            return item.instanceId != excludedId &&
                                   CellsIntersect(col, row, spanX, spanY, item);
                        });
}

bool CDesignerGridWnd::FindFreeCell(const DesignerItem& item, int startCol, int startRow,
                                    POINT& cell) const
{
    // Row is kept in 64 bits so startRow + kSearchRows cannot overflow. Rows past INT32_MAX are
    // skipped.
    for (std::int64_t row = startRow; row < std::int64_t(startRow) + kSearchRows; ++row)
    {
        // Only the first row starts at startCol; later rows start at column 0. The column bound
        // applies to the start cell, not to the item's far edge.
        for (int col = row == startRow ? startCol : 0; col < kSearchColumns; ++col)
        {
            if (row <= INT32_MAX && IsAreaFree(-1, col, int(row), item.spanX, item.spanY))
            {
                cell = POINT{col, int(row)};
                return true;
            }
        }
    }
    return false;
}

bool CDesignerGridWnd::StartCellAt(POINT client, int& col, int& row) const
{
    CRect rect;
    GetClientRect(&rect);
    if (!rect.PtInRect(client))
    {
        return false;
    }
    const int pitch = GeometryOf(layout).Pitch();
    // Division truncates toward zero, and max clamps to 0. For example, x = kOrigin - 5 gives -5 /
    // pitch = 0, so a point left of or above the grid lands in column or row 0.
    col = std::max(0, (client.x - kOrigin) / pitch);
    row = std::max(0, (client.y - kOrigin) / pitch);
    return true;
}

void CDesignerGridWnd::AddItem(const ControlCatalogEntry& entry)
{
    const std::vector<RECT> before = DecorationRects();
    // The counter and id are taken before anything else, so each added item gets fresh numbers.
    const int counter = TakeNext(layout.nextItemCounter);
    const int id = TakeNext(nextInstanceId);
    DesignerItem item =
        MakeSampleDesignerItem(entry, id, counter, newItemDrawBorder, newItemDrawBackground);
    POINT cell{0, 0};
    // When no free cell is found within the search limits, the item keeps its default position and
    // may overlap others.
    if (FindFreeCell(item, 0, 0, cell))
    {
        item.gridX = cell.x;
        item.gridY = cell.y;
    }
    layout.items.push_back(std::move(item));
    selectedId = id;
    if (TellSelection())
    {
        RepaintChanged(before);
    }
}

bool CDesignerGridWnd::DropAt(const ControlCatalogEntry& entry, POINT client)
{
    int col = 0;
    int row = 0;
    // Returns false with nothing added when there is no window, the point lies outside the client,
    // or no free cell lies within the search limits.
    if (!::IsWindow(m_hWnd) || !StartCellAt(client, col, row))
    {
        return false;
    }
    const int counter = TakeNext(layout.nextItemCounter);
    const int id = TakeNext(nextInstanceId);
    DesignerItem item =
        MakeSampleDesignerItem(entry, id, counter, newItemDrawBorder, newItemDrawBackground);
    POINT cell{0, 0};
    if (!FindFreeCell(item, col, row, cell))
    {
        return false;
    }
    item.gridX = cell.x;
    item.gridY = cell.y;
    // Taken here, before the push, so it holds the old selection's decorations.
    const std::vector<RECT> before = DecorationRects();
    layout.items.push_back(std::move(item));
    selectedId = id;
    if (TellSelection())
    {
        RepaintChanged(before);
    }
    return true;
}

void CDesignerGridWnd::UpdateDropPreview(const ControlCatalogEntry* entry, POINT screen)
{
    const std::vector<RECT> before = DecorationRects();
    if (entry != nullptr && ::IsWindow(m_hWnd))
    {
        POINT client = screen;
        ScreenToClient(&client);
        int col = 0;
        int row = 0;
        // The preview uses id -1 and reads the counter without taking it, so hovering consumes no
        // ids or counters.
        DesignerItem item = MakeSampleDesignerItem(*entry, -1, layout.nextItemCounter,
                                                   newItemDrawBorder, newItemDrawBackground);
        POINT cell{0, 0};
        if (StartCellAt(client, col, row) && FindFreeCell(item, col, row, cell))
        {
            item.gridX = cell.x;
            item.gridY = cell.y;
            dropPreviewItem = std::move(item);
            dropPreviewVisible = true;
            RepaintChanged(before);
            return;
        }
    }
    // A null entry, a point outside the client or no free cell hides the preview. The repaint
    // happens only if it was shown.
    if (dropPreviewVisible)
    {
        dropPreviewVisible = false;
        RepaintChanged(before);
    }
}

// ---------------------------------------------------------------- input

BOOL CDesignerGridWnd::OnEraseBkgnd(CDC*)
{
    // `Draw` clears the whole surface itself, so erasing first would only add flicker.
    return TRUE;
}

void CDesignerGridWnd::OnPaint()
{
    // The picture cache is created on first paint and kept until a different layout arrives.
    if (!m_pictures)
    {
        m_pictures = std::make_unique<PlacedItemPictures>();
    }
    const State state = GetState();
    PaintDoubleBuffered(*this, [&state](Gdiplus::Graphics& graphics, const RECT&)
                        { Draw(graphics, state); });
}

void CDesignerGridWnd::OnLButtonDown(UINT, CPoint point)
{
    // Focus is taken on click so the Delete key reaches `OnKeyDown`.
    SetFocus();
    const std::vector<RECT> before = DecorationRects();
    const Geometry geometry = GeometryOf(layout);
    int hitId = -1;
    const DesignerItem* hit = nullptr;
    // The hit test runs topmost-first, matching paint order, so the visible item wins where items
    // overlap.
    for (auto it = layout.items.rbegin(); it != layout.items.rend(); ++it)
    {
        const RECT rect = geometry.ItemRect(*it);
        if (::PtInRect(&rect, point))
        {
            hitId = it->instanceId;
            hit = &*it;
            break;
        }
    }
    // The selected item's handles stick out over its neighbours and win.
    int handleMode = DragNone;
    if (const DesignerItem* selected = FindItem(selectedId))
    {
        const RECT rect = geometry.ItemRect(*selected);
        const RECT widthHandle = Geometry::WidthHandle(rect);
        const RECT heightHandle = Geometry::HeightHandle(rect);
        // The selected item's handles take precedence over any hit on cells beneath them, even
        // another item's.
        if (::PtInRect(&widthHandle, point) || ::PtInRect(&heightHandle, point))
        {
            handleMode = ::PtInRect(&widthHandle, point) ? DragWidth : DragHeight;
            hitId = selected->instanceId;
            hit = selected;
        }
    }
    const int previousId = selectedId;
    selectedId = hitId;
    dragPreviewVisible = false;
    dragPreviewValid = false;
    if (hit == nullptr)
    {
        dragMode = DragNone;
    }
    else
    {
        dragStartPoint = point;
        dragStartCell = POINT{hit->gridX, hit->gridY};
        dragStartSpan = SIZE{hit->spanX, hit->spanY};
        if (handleMode == DragNone)
        {
            const RECT rect = geometry.ItemRect(*hit);
            const RECT widthHandle = Geometry::WidthHandle(rect);
            const RECT heightHandle = Geometry::HeightHandle(rect);
            // For a newly hit item, a click on the inner half of its own handles starts a resize
            // at once; elsewhere it starts a move.
            handleMode = ::PtInRect(&widthHandle, point)    ? DragWidth
                         : ::PtInRect(&heightHandle, point) ? DragHeight
                                                            : DragMove;
        }
        dragMode = handleMode;
        // Capture keeps mouse moves and the button release coming while the pointer is outside the
        // window.
        SetCapture();
    }
    if (selectedId != previousId)
    {
        // If the parent cannot be told of the new selection, the repaint is skipped.
        if (!TellSelection())
        {
            return;
        }
    }
    RepaintChanged(before);
}

void CDesignerGridWnd::OnMouseMove(UINT, CPoint point)
{
    const DesignerItem* item = dragMode != DragNone ? FindItem(selectedId) : nullptr;
    if (item == nullptr)
    {
        return;
    }
    const std::vector<RECT> before = DecorationRects();
    const int pitch = GeometryOf(layout).Pitch();
    // Whole cells only, with truncation toward zero. At pitch 40, a 79-pixel move gives 1 cell and
    // -39 gives 0.
    const std::int64_t dx = (std::int64_t(point.x) - dragStartPoint.x) / pitch;
    const std::int64_t dy = (std::int64_t(point.y) - dragStartPoint.y) / pitch;
    // Clamps to [low, INT32_MAX], so positions never go below 0 and spans never below 1.
    const auto held = [](std::int64_t value, std::int64_t low)
    { return static_cast<int>(std::clamp<std::int64_t>(value, low, INT32_MAX)); };
    // The preview starts from the item's current cells and changes only the aspect being dragged.
    dragPreviewCell = POINT{item->gridX, item->gridY};
    dragPreviewSpan = SIZE{item->spanX, item->spanY};
    if (dragMode == DragMove)
    {
        dragPreviewCell = POINT{held(dragStartCell.x + dx, 0), held(dragStartCell.y + dy, 0)};
    }
    else if (dragMode == DragWidth)
    {
        dragPreviewSpan.cx = held(dragStartSpan.cx + dx, 1);
    }
    else
    {
        dragPreviewSpan.cy = held(dragStartSpan.cy + dy, 1);
    }
    dragPreviewVisible = true;
    // Validity ignores the item itself, so a small move overlapping its old place is allowed.
    dragPreviewValid = IsAreaFree(selectedId, dragPreviewCell.x, dragPreviewCell.y,
                                  dragPreviewSpan.cx, dragPreviewSpan.cy);
    RepaintChanged(before);
}

void CDesignerGridWnd::OnLButtonUp(UINT, CPoint)
{
    if (dragMode == DragNone)
    {
        return;
    }
    const std::vector<RECT> before = DecorationRects();
    DesignerItem* item = FindItem(selectedId);
    // A click without movement never shows a preview, so it commits nothing. An occupied target is
    // dropped, leaving the item where it was.
    if (dragPreviewVisible && dragPreviewValid && item != nullptr)
    {
        if (dragMode == DragMove)
        {
            item->gridX = dragPreviewCell.x;
            item->gridY = dragPreviewCell.y;
        }
        else if (dragMode == DragWidth)
        {
            item->spanX = dragPreviewSpan.cx;
        }
        else
        {
            item->spanY = dragPreviewSpan.cy;
        }
    }
    EndDrag(before);
}

void CDesignerGridWnd::EndDrag(const std::vector<RECT>& before)
{
    // The gesture ends before the capture goes, so the capture change that
    // follows finds nothing left to cancel.
    dragMode = DragNone;
    dragPreviewVisible = false;
    // Only a capture this window holds is released.
    if (CWnd::GetCapture() == this)
    {
        ::ReleaseCapture();
    }
    RepaintChanged(before);
}

void CDesignerGridWnd::OnKeyDown(UINT key, UINT, UINT)
{
    // Other keys, or Delete with no selection, go to default handling.
    if (key != VK_DELETE || selectedId == -1)
    {
        Default();
        return;
    }
    const size_t count = layout.items.size();
    const std::vector<RECT> before = DecorationRects();
    // Removes every item carrying the selected id.
    std::erase_if(layout.items,
                  [this](const DesignerItem& item) { return item.instanceId == selectedId; });
    // A selected id with no matching item changes nothing and falls back to default handling.
    if (layout.items.size() == count)
    {
        Default();
        return;
    }
    selectedId = -1;
    // Also cancels any drag under way for the removed item.
    EndDrag(before); // repaints
    TellSelection();
}

void CDesignerGridWnd::OnCaptureChanged(CWnd*)
{
    // Another window took the pointer mid-drag (a message box, a menu): a
    // release will never come, so the drag ends here with nothing committed.
    if (dragMode != DragNone)
    {
        // The rectangles are taken while the drag preview is still marked visible, so its area is
        // invalidated and cleared.
        EndDrag(DecorationRects());
    }
}
