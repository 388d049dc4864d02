/*
 * Places controls into a uniform grid of square cells for one packing run and gives each a pixel
 * rectangle. Pack chooses a column count from the mode and the entries. It then either places
 * explicit entries as stored or runs PackColumns. PackColumns keeps a per-run occupancy grid
 * (occupied, freeRunInRow): EnsureRows grows it, IsFree and LowestNarrowRow read it and Mark
 * updates it. Every placement goes through Emit, which builds the rectangle with CellRect in
 * 128-bit arithmetic, clamps it to the window range and widens the optional bounds.
 */
#include "grid/grid_packer.h"

#include "controls/base/live_window.h"
#include "controls/base/base_control_wnd.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Wide enough that origin + cell x (cellSize + gap) + span x cellSize +
// span x gap never overflows for any int inputs, as 64 bits would with a cell
// and both lengths near the int limits.
using Wide = __int128;

constexpr int kWindowMin = -32768;
constexpr int kWindowMax = 32767;

LONG ToWindowRange(Wide v)
{
    return static_cast<LONG>(std::clamp<Wide>(v, kWindowMin, kWindowMax));
}

int AtLeastOne(int span)
{
    return std::max(span, 1);
}

// A flow span as packed: at least one cell, at most the grid's bound.
int FlowSpan(int span)
{
    return std::clamp(span, 1, GridPacker::kMaxCells);
}

bool IsEmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

LONG ClampToWindowRange(std::int64_t v)
{
    return ToWindowRange(v);
}

void GridPacker::Pack(const GridPackParams& params, std::vector<GridPlacement>& out, RECT* bounds)
{
    // Both outputs are reset before the mode is looked at, so bounds starts as the empty {0, 0, 0,
    // 0} that Emit replaces on the first placement.
    out.clear();
    if (bounds != nullptr)
    {
        *bounds = RECT{0, 0, 0, 0};
    }
    const std::int64_t required = RequiredColumns();
    std::int64_t columns = 0;
    bool dense = false;
    switch (params.mode)
    {
    case GridPackMode::FixedColumnsDense:
        dense = true;
        [[fallthrough]];
    case GridPackMode::FixedColumns:
        columns = std::max<std::int64_t>({params.columns, 1, required});
        break;
    case GridPackMode::FitColumnsDense:
        dense = true;
        [[fallthrough]];
    case GridPackMode::FitColumns:
    {
        const std::int64_t lo = std::max<std::int64_t>({params.minColumns, 1, required});
        const std::int64_t hi = std::max<std::int64_t>(params.maxColumns, lo);
        // n cells and their n - 1 gaps fit into the width exactly when
        // n <= (width + gap) / (cellSize + gap).
        std::int64_t fit = 1;
        const std::int64_t pitch = std::int64_t{cellSize} + gap;
        if (cellSize > 0 && pitch > 0)
        {
            // Example: width 200, cellSize 40, gap 2 gives (200 + 2) / 42 = 4; four cells take 4 x
            // 40 + 3 x 2 = 166 px, five would take 208. A width under one cell is raised to
            // cellSize, so at least one column fits.
            fit = std::max<std::int64_t>(1, (std::max(params.width, cellSize) + std::int64_t{gap}) /
                                                pitch);
        }
        // lo beats fit: with lo 6 and fit 4 there are 6 columns even though they overrun the
        // width. Otherwise fit is capped at hi, which is never below lo.
        columns = fit < lo ? lo : std::min(fit, hi);
        break;
    }
    default:
        PlaceExplicitOnly(out, bounds);
        return;
    }
    PackColumns(static_cast<int>(std::min<std::int64_t>(columns, kMaxCells)), dense, out, bounds);
}

int GridPacker::RequiredColumns() const
{
    std::int64_t required = 1;
    for (const GridExplicitEntry& e : explicitEntries)
    {
        if (IsLiveWindow(e.control))
        {
            // Summed in 64 bits so a col near INT_MAX plus a span cannot overflow; col -3 with
            // span 2 gives -1, which the floor of 1 absorbs.
            required = std::max(required, std::int64_t{e.col} + AtLeastOne(e.spanX));
        }
    }
    for (const std::vector<GridFlowEntry>& group : flowGroups)
    {
        for (const GridFlowEntry& e : group)
        {
            if (IsLiveWindow(e.control))
            {
                required = std::max<std::int64_t>(required, AtLeastOne(e.spanX));
            }
        }
    }
    return static_cast<int>(std::min<std::int64_t>(required, kMaxCells));
}

void GridPacker::PlaceExplicitOnly(std::vector<GridPlacement>& out, RECT* bounds)
{
    for (const GridExplicitEntry& e : explicitEntries)
    {
        if (IsLiveWindow(e.control))
        {
            Emit(e.control, e.col, e.row, e.spanX, e.spanY, out, bounds);
        }
    }
}

void GridPacker::PackColumns(int columns, bool dense, std::vector<GridPlacement>& out, RECT* bounds)
{
    occupied.clear();
    freeRunInRow.clear();
    if (columns < 1)
    {
        return;
    }
    columns = std::min(columns, kMaxCells);

    // Explicit entries are placed only in the dense modes, and before any flow entry, so flow
    // placement routes around their marked cells; the non-dense modes never emit them here.
    if (dense)
    {
        for (const GridExplicitEntry& e : explicitEntries)
        {
            if (!IsLiveWindow(e.control))
            {
                continue;
            }
            const int sx = AtLeastOne(e.spanX);
            const int sy = AtLeastOne(e.spanY);
            // The occupancy grid has no negative cells and ends at the bounds.
            if (e.col < 0 || e.row < 0 || std::int64_t{e.col} + sx > columns ||
                std::int64_t{e.row} + sy > kMaxCells)
            {
                continue;
            }
            // Mark indexes occupied[r] directly, so the rows must exist first; the check above
            // keeps e.row + sy within kMaxCells.
            EnsureRows(e.row + sy, columns);
            Mark(e.col, e.row, sx, sy);
            Emit(e.control, e.col, e.row, sx, sy, out, bounds);
        }
    }

    int groupStart = 0;
    for (const std::vector<GridFlowEntry>& group : flowGroups)
    {
        int bottom = groupStart;
        for (const GridFlowEntry& e : group)
        {
            if (!IsLiveWindow(e.control))
            {
                continue;
            }
            const int sx = FlowSpan(e.spanX);
            const int sy = FlowSpan(e.spanY);
            if (sx > columns)
            {
                continue; // only when called with fewer columns than required
            }
            bool placed = false;
            // r <= kMaxCells - sy keeps the entry's bottom edge inside the bounded grid; an entry
            // that finds no room before that is left out.
            for (int r = groupStart; !placed && r <= kMaxCells - sy; ++r)
            {
                if (r + sy > static_cast<int>(occupied.size()))
                {
                    EnsureRows(r + sy, columns);
                }
                // A row without a free run as wide as the span rules out every
                // start above it too: the next start is below the lowest such
                // row, and the rows beneath it were found wide enough, so each
                // row is looked at about once per entry however full the grid.
                const int narrow = LowestNarrowRow(r, sx, sy);
                if (narrow >= 0)
                {
                    // The loop's ++r resumes at narrow + 1. Example: span 2 tried at row 5 with
                    // row 6 too full gives narrow 6, so the next try is row 7.
                    r = narrow;
                    continue;
                }
                for (int c = 0; c <= columns - sx;)
                {
                    int blocked = -1;
                    if (IsFree(c, r, sx, sy, blocked))
                    {
                        Mark(c, r, sx, sy);
                        Emit(e.control, c, r, sx, sy, out, bounds);
                        bottom = std::max(bottom, r + sy);
                        placed = true;
                        break;
                    }
                    // Example: span 3 tried at column 0, where the rightmost taken cell across the
                    // span's rows is column 2, gives blocked 2, so the next try is column 3.
                    c = blocked + 1; // every start at or left of it overlaps it
                }
            }
        }
        // The next group starts below the lowest row this group reached; a group that placed
        // nothing leaves the start unchanged, and dense explicit entries never move it.
        groupStart = bottom;
    }
}

void GridPacker::EnsureRows(int rowCount, int columnCount)
{
    const int width = std::clamp(columnCount, 0, kMaxCells);
    while (static_cast<int>(occupied.size()) < std::min(rowCount, kMaxCells))
    {
        occupied.emplace_back(static_cast<std::size_t>(width), std::uint8_t{0});
        freeRunInRow.push_back(width);
    }
}

int GridPacker::LowestNarrowRow(int row, int spanX, int spanY) const
{
    for (int r = row + spanY - 1; r >= row; --r)
    {
        if (freeRunInRow[static_cast<std::size_t>(r)] < spanX)
        {
            return r;
        }
    }
    return -1;
}

bool GridPacker::IsFree(int col, int row, int spanX, int spanY, int& blockedCol) const
{
    blockedCol = -1;
    for (int r = row; r < row + spanY; ++r)
    {
        const std::vector<std::uint8_t>& cells = occupied[static_cast<std::size_t>(r)];
        if (freeRunInRow[static_cast<std::size_t>(r)] < spanX)
        {
            // No free run in this row is wide enough: no start in it can fit.
            blockedCol = static_cast<int>(cells.size());
            return false;
        }
        for (int c = col + spanX - 1; c >= col; --c)
        {
            if (cells[static_cast<std::size_t>(c)] != 0)
            {
                blockedCol = std::max(blockedCol, c);
                break;
            }
        }
    }
    return blockedCol < 0;
}

void GridPacker::Mark(int col, int row, int spanX, int spanY)
{
    for (int r = row; r < row + spanY; ++r)
    {
        std::vector<std::uint8_t>& cells = occupied[static_cast<std::size_t>(r)];
        std::fill(cells.begin() + col, cells.begin() + col + spanX, std::uint8_t{1});
        int longest = 0;
        int run = 0;
        // The whole row is rescanned because a fill can split a run anywhere. Example: a 10-cell
        // row with columns 3 and 4 taken has free runs of 3 and 5, so 5 is stored.
        for (const std::uint8_t cell : cells)
        {
            run = cell == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        freeRunInRow[static_cast<std::size_t>(r)] = longest;
    }
}

RECT GridPacker::CellRect(int col, int row, int spanX, int spanY) const
{
    const Wide pitch = Wide{cellSize} + gap;
    const Wide left = Wide{originX} + Wide{col} * pitch;
    const Wide top = Wide{originY} + Wide{row} * pitch;
    // Example: originX 0, cellSize 40, gap 2, col 1, sx 2 gives left 42 and right 42 + 80 + 2 =
    // 124.
    const Wide right = left + Wide{spanX} * cellSize + (Wide{spanX} - 1) * gap;
    const Wide bottom = top + Wide{spanY} * cellSize + (Wide{spanY} - 1) * gap;
    return RECT{ToWindowRange(left), ToWindowRange(top), ToWindowRange(right),
                ToWindowRange(bottom)};
}

void GridPacker::Emit(CBaseControlWnd* control, int col, int row, int spanX, int spanY,
                      std::vector<GridPlacement>& out, RECT* bounds) const
{
    const GridPlacement placement{control, col,   row,
                                  spanX,   spanY, CellRect(col, row, spanX, spanY)};
    out.push_back(placement);
    if (bounds == nullptr)
    {
        return;
    }
    // The empty test lets the first placement replace Pack's {0, 0, 0, 0} instead of being unioned
    // with the origin.
    if (IsEmptyRect(*bounds))
    {
        *bounds = placement.rect;
        return;
    }
    bounds->left = std::min(bounds->left, placement.rect.left);
    bounds->top = std::min(bounds->top, placement.rect.top);
    bounds->right = std::max(bounds->right, placement.rect.right);
    bounds->bottom = std::max(bounds->bottom, placement.rect.bottom);
}
