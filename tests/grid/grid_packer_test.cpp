// The packer over a table of layouts: column counts, first fit, bands,
// reservation, liveness, rectangles, and layouts nobody should have written.

#include "grid/grid_packer.h"

#include "tests/grid/cell_wnd.h"
#include "tests/platform/test_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Concatenates each placement as "(col,row spanXxspanY)" in output order, with no separator. A 3 x
// 2 entry at the origin prints "(0,0 3x2)", and an empty vector gives the empty string that the
// cases expecting nothing compare against.
std::string Cells(const std::vector<GridPlacement>& placements)
{
    std::ostringstream text;
    for (const GridPlacement& p : placements)
    {
        text << '(' << p.col << ',' << p.row << ' ' << p.spanX << 'x' << p.spanY << ')';
    }
    return text.str();
}

bool InWindowRange(const RECT& r)
{
    // Accepts a value only within the signed 16-bit range -32768..32767. The tests hold every
    // packed rectangle and the union to this range, even for far cells, huge spans and extreme
    // origins.
    const auto in = [](LONG v) { return v >= -32768 && v <= 32767; };
    return in(r.left) && in(r.top) && in(r.right) && in(r.bottom);
}

class GridPackerTest : public WindowTest
{
protected:
    // Every live cell is created as a child of this 800 x 600 window. ASSERT stops the test before
    // any cell is made if the parent cannot be created.
    void SetUp() override { ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 800, 600))); }

    // A control whose window exists, or one that was never created.
    CBaseControlWnd* Live()
    {
        // The fixture's vector owns each control, so it outlives every packer entry that points at
        // it, even after the packer is reset between cases.
        cells.push_back(std::make_unique<CCellWnd>());
        // The child id is the vector's size after the push, so ids start at 1 and never repeat
        // within a test. EXPECT is used because ASSERT cannot appear in a function that returns a
        // pointer.
        EXPECT_TRUE(
            cells.back()->Create(CRect(0, 0, 10, 10), &parent, static_cast<UINT>(cells.size())));
        return cells.back().get();
    }
    CBaseControlWnd* Windowless()
    {
        // The control is constructed but never created, so it has no window. Tests pass it to
        // check that such entries are left out of packing and column counts.
        cells.push_back(std::make_unique<CCellWnd>());
        return cells.back().get();
    }

    // The packer's input, as a panel fills it.
    void Explicit(int col, int row, int sx, int sy, CBaseControlWnd* control = nullptr)
    {
        // With no control given, a freshly created live one is used, so default explicit entries
        // always count as live.
        packer.explicitEntries.push_back({control ? control : Live(), col, row, sx, sy});
    }
    void Flow(int sx, int sy, CBaseControlWnd* control = nullptr)
    {
        // The first flow entry opens a group if none exists. Callers therefore need Group only to
        // start a second or later group, and each entry joins the latest group.
        if (packer.flowGroups.empty())
        {
            packer.flowGroups.emplace_back();
        }
        packer.flowGroups.back().push_back({control ? control : Live(), sx, sy});
    }
    // Appends an empty group. Later Flow calls fill it; if nothing follows, it stays empty.
    void Group() { packer.flowGroups.emplace_back(); }

    std::vector<GridPlacement> Pack(const GridPackParams& params, RECT* bounds = nullptr)
    {
        // Each call packs into a fresh vector. Bounds stay null unless a test wants the union
        // checked.
        std::vector<GridPlacement> out;
        packer.Pack(params, out, bounds);
        return out;
    }

    // Columns in use once enough 1 x 1 entries have filled the first row.
    static int ColumnsUsed(const std::vector<GridPlacement>& placements)
    {
        int columns = 0;
        for (const GridPlacement& p : placements)
        {
            // Takes the rightmost edge, col + spanX, over all placements. When 1 x 1 fillers
            // outnumber the columns, the first row is full, so this edge equals the column count
            // the packer chose.
            columns = std::max(columns, p.col + p.spanX);
        }
        return columns;
    }

    RecordingWnd parent{"parent", log};
    std::vector<std::unique_ptr<CCellWnd>> cells;
    GridPacker packer;
};

GridPackParams Params(int mode, int columns, int width, int minColumns, int maxColumns)
{
    // Arguments go in aggregate order: mode, columns, width, minColumns, maxColumns.
    return GridPackParams{mode, columns, width, minColumns, maxColumns};
}

} // namespace

TEST_F(GridPackerTest, ChoosesTheColumnCountByMode)
{
    struct Case
    {
        const char* what;
        GridPackParams params;
        int cellSize;
        int gap;
        int wideFlowSpan; // a flow entry this wide first, 0 for none
        int explicitCol;  // an explicit 2 x 1 entry at this column, -1 for none
        int expectedColumns;
    };
    // Modes 1 and 3 take the given column count, and modes 2 and 4 fit cells to the width between
    // the min and max. Six cells of 40 with five gaps of 2 need 6*40 + 5*2 = 250 px, exactly the
    // width. At 100 px only two fit, since 3*40 + 2*2 = 124 > 100, so the 5-wide entry sets the
    // count. The explicit 2 x 1 entry at column 5 covers columns 5 and 6, giving 7.
    const Case cases[] = {
        {"6 cells of 40 and their gaps fit 250 px", Params(2, 1, 250, 1, 16), 40, 2, 0, -1, 6},
        {"a width of 0 fits one cell", Params(2, 1, 0, 1, 16), 40, 2, 0, -1, 1},
        {"minColumns decides when too few fit", Params(2, 1, 0, 3, 16), 40, 2, 0, -1, 3},
        {"the width is capped by maxColumns", Params(2, 1, 1900, 1, 16), 40, 2, 0, -1, 16},
        {"min 8 above max 4 raises the upper bound", Params(2, 1, 1900, 8, 4), 40, 2, 0, -1, 8},
        {"cellSize 0 fits one", Params(2, 1, 1900, 2, 16), 0, 2, 0, -1, 2},
        {"a negative cellSize fits one", Params(2, 1, 1900, 1, 16), -40, 2, 0, -1, 1},
        {"cellSize + gap of 0 fits one", Params(2, 1, 1900, 1, 16), 10, -10, 0, -1, 1},
        {"cellSize + gap below 0 fits one", Params(2, 1, 1900, 1, 16), 10, -30, 0, -1, 1},
        {"a wide entry raises the fitted count", Params(2, 1, 100, 1, 16), 40, 2, 5, -1, 5},
        {"fixed columns as asked", Params(1, 4, 0, 0, 0), 40, 2, 0, -1, 4},
        {"columns 2 with a 3-wide entry", Params(1, 2, 0, 0, 0), 40, 2, 3, -1, 3},
        {"an unplaced explicit entry at col 5 widens to 7", Params(1, 1, 0, 0, 0), 40, 2, 0, 5, 7},
        {"columns 0 gives 1", Params(1, 0, 0, 0, 0), 40, 2, 0, -1, 1},
        {"columns -3 gives 1", Params(1, -3, 0, 0, 0), 40, 2, 0, -1, 1},
        {"dense fixed counts as fixed", Params(3, 5, 0, 0, 0), 40, 2, 0, -1, 5},
        {"dense fitted counts as fitted", Params(4, 1, 250, 1, 16), 40, 2, 0, -1, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh packer per case drops the previous entries. The cell size and gap are set before
        // any entry is added.
        packer = GridPacker{};
        packer.cellSize = c.cellSize;
        packer.gap = c.gap;
        // The wide entry is added before the fillers, so it is the first flow entry placed.
        if (c.wideFlowSpan > 0)
        {
            Flow(c.wideFlowSpan, 1);
        }
        if (c.explicitCol >= 0)
        {
            Explicit(c.explicitCol, 0, 2, 1);
        }
        // Twenty fillers exceed the largest expected count of 16, so the first row always fills
        // and ColumnsUsed reads the full width.
        for (int i = 0; i < 20; ++i)
        {
            Flow(1, 1);
        }
        EXPECT_EQ(ColumnsUsed(Pack(c.params)), c.expectedColumns);
    }
}

TEST_F(GridPackerTest, PlacesEntriesAndOrdersTheOutput)
{
    struct Case
    {
        const char* what;
        GridPackParams params;
        std::function<void()> fill;
        const char* expected; // cells and spans, in output order
    };
    const Case cases[] = {
        {"first fit: a small entry fills the hole beside a larger one", Params(1, 4, 0, 0, 0),
         [this]
         {
             // With 4 columns, the 3 x 2 entry takes columns 0-2 of rows 0-1. The 2 x 1 entry
             // cannot fit in the single free column 3 and drops to row 2, and the 1 x 1 entry then
             // takes the hole at (3,0). Output follows entry order, not position.
             Flow(3, 2);
             Flow(2, 1);
             Flow(1, 1);
         },
         "(0,0 3x2)(0,2 2x1)(3,0 1x1)"},
        {"a new group starts a band below everything placed", Params(1, 4, 0, 0, 0),
         [this]
         {
             // The second group starts on row 1, below the first group's row. It does so even
             // though columns 1-3 of row 0 are still free.
             Flow(1, 1);
             Group();
             Flow(1, 1);
             Flow(1, 1);
         },
         "(0,0 1x1)(0,1 1x1)(1,1 1x1)"},
        {"an empty group changes nothing", Params(1, 4, 0, 0, 0),
         [this]
         {
             Flow(2, 2);
             Group();
             Group();
             Flow(1, 1);
         },
         "(0,0 2x2)(0,2 1x1)"},
        {"dense: flow entries go around a reserved 2 x 2, explicit placements first",
         Params(3, 4, 0, 0, 0),
         [this]
         {
             // The 2 x 2 entry reserves columns 1-2 of rows 0-1, so the four fillers take columns
             // 0 and 3 of both rows. The explicit entry is output first although it was added
             // last.
             Flow(1, 1);
             Flow(1, 1);
             Flow(1, 1);
             Flow(1, 1);
             Explicit(1, 0, 2, 2);
         },
         "(1,0 2x2)(0,0 1x1)(3,0 1x1)(0,1 1x1)(3,1 1x1)"},
        {"dense: explicit spans are raised to 1, overlaps are not tested", Params(3, 4, 0, 0, 0),
         [this]
         {
             // Spans of 0 and -2 come out as 1 x 1. The second entry overlaps it at (0,0)
             // unchanged, and the flow entry first fits at column 2, right of both.
             Explicit(0, 0, 0, -2);
             Explicit(0, 0, 2, 1);
             Flow(1, 1);
         },
         "(0,0 1x1)(0,0 2x1)(2,0 1x1)"},
        {"explicit only: as stored, overlapping and negative, flow ignored", Params(0, 4, 0, 0, 0),
         [this]
         {
             // Mode 0 ignores the flow entry and outputs the explicit entries exactly as stored,
             // including the overlap, the negative cell and the zero span.
             Flow(1, 1);
             Explicit(0, 0, 2, 2);
             Explicit(1, 1, 1, 1);
             Explicit(-1, -2, 0, 3);
         },
         "(0,0 2x2)(1,1 1x1)(-1,-2 0x3)"},
        {"an unknown mode places as explicit only", Params(7, 4, 0, 0, 0),
         [this]
         {
             // Mode 7 behaves like mode 0: the flow entry is dropped and the explicit entry keeps
             // its stored cell.
             Flow(1, 1);
             Explicit(2, 3, 1, 1);
         },
         "(2,3 1x1)"},
        {"explicit only with only flow entries places nothing", Params(0, 4, 0, 0, 0),
         [this] { Flow(1, 1); }, ""},
        {"fixed columns with only explicit entries places nothing", Params(1, 4, 0, 0, 0),
         [this] { Explicit(0, 0, 1, 1); }, ""},
        {"fitted columns with only explicit entries places nothing", Params(2, 1, 400, 1, 16),
         [this] { Explicit(0, 0, 1, 1); }, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The lambda captured this, so it fills the packer that was just reset.
        packer = GridPacker{};
        c.fill();
        EXPECT_EQ(Cells(Pack(c.params)), c.expected);
    }
}

TEST_F(GridPackerTest, LeavesOutControlsWithoutAWindowEverywhere)
{
    // This control had a window that is destroyed before any case runs. It stands for an entry
    // whose window has gone, as opposed to one never created.
    CBaseControlWnd* gone = Live();
    gone->DestroyWindow();
    for (const int mode : {0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(mode);
        packer = GridPacker{};
        CBaseControlWnd* first = Live();
        CBaseControlWnd* second = Live();
        // If counted, the window-less entry at column 9, spanning 2, and the null entry at column
        // 12 would raise the required columns to 11 and 13. So would the 9-wide flow entries.
        Explicit(9, 0, 2, 1, Windowless());
        Explicit(1, 0, 1, 1, second);
        packer.explicitEntries.push_back({nullptr, 12, 0, 1, 1});
        Flow(9, 1, gone);
        Flow(1, 1, first);
        packer.flowGroups.back().push_back({nullptr, 9, 1});
        // Only second, at column 1 with span 1, and first, with span 1, are live. The largest
        // right edge is 1 + 1 = 2.
        EXPECT_EQ(packer.RequiredColumns(), 2) << "only live entries are counted";

        // Column count, min and max are all 1. Packing must still place the live entries.
        const std::vector<GridPlacement> out = Pack(Params(mode, 1, 0, 1, 1));
        for (const GridPlacement& p : out)
        {
            EXPECT_TRUE(p.control == first || p.control == second);
        }
        // Mode 0 places only the explicit entry second, and modes 1 and 2 place only the flow
        // entry first.
        const size_t expected = mode <= 2 ? 1 : 2; // dense modes place both
        EXPECT_EQ(out.size(), expected);
    }
}

TEST_F(GridPackerTest, GivesCellRectanglesAndTheirUnion)
{
    // Pitch is 40 + 2 = 42. The entry at (1,2) spanning 2 x 3 starts at 5 + 1*42 = 47 and 7 + 2*42
    // = 91. It ends at 47 + 2*40 + 2 = 129 and 91 + 3*40 + 2*2 = 215.
    packer.cellSize = 40;
    packer.gap = 2;
    packer.originX = 5;
    packer.originY = 7;
    Explicit(1, 2, 2, 3);
    Explicit(0, 0, 1, 1);

    // Bounds start with arbitrary values to show the packer overwrites them rather than growing
    // them.
    RECT bounds{1, 2, 3, 4};
    const std::vector<GridPlacement> out = Pack(Params(0, 1, 0, 1, 1), &bounds);
    ASSERT_EQ(out.size(), 2u);
    // Spans never include a trailing gap: neighbours lie exactly one gap apart.
    EXPECT_EQ(CRect(out[0].rect), CRect(47, 91, 129, 215));
    // The 1 x 1 entry at the origin is one cell, 40 px square, offset by originX and originY.
    EXPECT_EQ(CRect(out[1].rect), CRect(5, 7, 45, 47));
    EXPECT_EQ(CRect(bounds), CRect(5, 7, 129, 215));

    packer = GridPacker{};
    // With nothing to place, the stale bounds must come back as the empty rectangle at 0,0.
    RECT none{1, 2, 3, 4};
    EXPECT_TRUE(Pack(Params(2, 1, 400, 1, 16), &none).empty());
    EXPECT_EQ(CRect(none), CRect(0, 0, 0, 0)) << "no live entries leave the union empty";
}

TEST_F(GridPackerTest, KeepsHugeCellsInsideTheWindowRange)
{
    struct Case
    {
        const char* what;
        int mode;
        int explicitCol;
        int explicitRow;
        const char* expected;
    };
    const Case cases[] = {
        {"explicit only places the far cell as stored", 0, 2000000000, 0, "(2000000000,0 1x1)"},
        {"explicit only, the lowest cell", 0, INT_MIN, INT_MIN, "(-2147483648,-2147483648 1x1)"},
        // Counted, the far cell would ask for 2e9 columns; the grid stops at 4096.
        {"fitted columns count the far cell up to the bound", 2, 2000000000, 0,
         "(0,0 1x1)(1,0 1x1)(2,0 1x1)"},
        {"dense columns skip the far cell", 4, 2000000000, 0, "(0,0 1x1)(1,0 1x1)(2,0 1x1)"},
        {"dense columns skip a negative cell", 3, -1, 0, "(0,0 1x1)(1,0 1x1)(2,0 1x1)"},
        {"dense columns skip a cell above the first row", 3, 0, -5, "(0,0 1x1)(1,0 1x1)(2,0 1x1)"},
        {"dense columns skip a cell past the last row", 4, 0, 4095 + 1,
         "(0,0 1x1)(1,0 1x1)(2,0 1x1)"},
        {"dense columns keep a cell on the last row", 4, 0, 4095,
         "(0,4095 1x1)(0,0 1x1)(1,0 1x1)(2,0 1x1)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        packer = GridPacker{};
        // The explicit entry is added before the three flow entries. Every case packs with 4 fixed
        // columns or fits 1900 px between 1 and 16 columns.
        Explicit(c.explicitCol, c.explicitRow, 1, 1);
        for (int i = 0; i < 3; ++i)
        {
            Flow(1, 1);
        }
        // Zeroed so the range check fails only if the packer writes out-of-range bounds.
        RECT bounds{};
        const std::vector<GridPlacement> out = Pack(Params(c.mode, 4, 1900, 1, 16), &bounds);
        EXPECT_EQ(Cells(out), c.expected);
        for (const GridPlacement& p : out)
        {
            EXPECT_TRUE(InWindowRange(p.rect));
        }
        EXPECT_TRUE(InWindowRange(bounds));
    }
    packer = GridPacker{};
    Explicit(2000000000, 0, 1, 1);
    // A cell at column 2e9 needs 2e9 + 1 columns when counted. RequiredColumns caps that at
    // kMaxCells.
    EXPECT_EQ(packer.RequiredColumns(), GridPacker::kMaxCells);
    const std::vector<GridPlacement> far = Pack(Params(0, 1, 0, 1, 1));
    ASSERT_EQ(far.size(), 1u);
    // The far cell's left edge lands on the top of the 16-bit range instead of wrapping.
    EXPECT_EQ(far[0].rect.left, 32767);
}

TEST_F(GridPackerTest, SurvivesLayoutsNobodyShouldWrite)
{
    struct Case
    {
        const char* what;
        GridPackParams params;
        int cellSize;
        int gap;
        int col, row, spanX, spanY; // one explicit entry
        int flowSpanX, flowSpanY;   // two flow entries
    };
    const Case cases[] = {
        {"spans 0", Params(3, 4, 0, 0, 0), 40, 2, 0, 0, 0, 0, 0, 0},
        {"negative spans", Params(4, 1, 300, 1, 16), 40, 2, 1, 1, -5, -7, -3, -9},
        {"INT_MAX spans", Params(1, 2, 0, 0, 0), 40, 2, 0, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {"INT_MAX spans, dense", Params(3, 2, 0, 0, 0), 40, 2, 1, 1, INT_MAX, INT_MAX, INT_MAX, 1},
        {"INT_MAX spans, explicit only", Params(0, 2, 0, 0, 0), INT_MAX, INT_MAX, INT_MAX, INT_MAX,
         INT_MAX, INT_MAX, 1, 1},
        {"INT_MIN cells and lengths", Params(0, 2, 0, 0, 0), INT_MIN, INT_MIN, INT_MIN, INT_MIN,
         INT_MIN, INT_MIN, 1, 1},
        {"INT_MAX cells, fixed", Params(1, 2, 0, 0, 0), 40, 2, INT_MAX, INT_MAX, 1, 1, 1, 1},
        {"INT_MAX cells, dense", Params(4, 2, INT_MAX, INT_MAX, INT_MAX), 40, INT_MAX, INT_MAX,
         INT_MAX, 2, 2, 1, 1},
        {"columns INT_MAX", Params(1, INT_MAX, 0, 0, 0), 40, 2, 0, 0, 1, 1, 1, 1},
        {"columns INT_MAX, dense", Params(3, INT_MAX, 0, 0, 0), 40, 2, 4095, 0, 1, 1, 1, 1},
        {"min above max, INT_MAX", Params(2, 0, 100, INT_MAX, 1), 40, 2, 0, 0, 1, 1, 1, 1},
        {"width INT_MAX, gap INT_MAX", Params(2, 0, INT_MAX, 1, INT_MAX), 1, INT_MAX, 0, 0, 1, 1, 1,
         1},
        {"cellSize 0", Params(2, 0, 500, 1, 8), 0, 0, 0, 0, 3, 3, 2, 2},
        {"negative cellSize", Params(4, 0, 500, 1, 8), -40, 2, 0, 0, 3, 3, 2, 2},
        {"negative pitch", Params(2, 0, 500, 1, 8), 10, -50, 0, 0, 3, 3, 2, 2},
        {"negative origin far away", Params(1, 3, 0, 0, 0), 40, 2, 0, 0, 1, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        packer = GridPacker{};
        packer.cellSize = c.cellSize;
        packer.gap = c.gap;
        // The origins sit 7 inside the int limits, so adding even one cell pitch passes a limit.
        // The rectangles must still land inside the window range.
        packer.originX = INT_MIN + 7;
        packer.originY = INT_MAX - 7;
        Explicit(c.col, c.row, c.spanX, c.spanY);
        Flow(c.flowSpanX, c.flowSpanY);
        Flow(c.flowSpanX, c.flowSpanY);
        RECT bounds{};
        const std::vector<GridPlacement> out = Pack(c.params, &bounds);
        // One explicit entry and two flow entries can yield at most three placements in any mode.
        EXPECT_LE(out.size(), 3u);
        EXPECT_LE(packer.RequiredColumns(), GridPacker::kMaxCells);
        for (const GridPlacement& p : out)
        {
            EXPECT_TRUE(InWindowRange(p.rect)) << Cells({p});
        }
        EXPECT_TRUE(InWindowRange(bounds));
    }
}

TEST_F(GridPackerTest, PacksColumnsDirectlyWithoutOverrunningTheGrid)
{
    // Callers other than Pack may hand fewer columns than the entries need.
    Explicit(3, 0, 2, 1);
    // The explicit entry needs columns 3-4 and the first flow entry needs 5 columns. With 2
    // columns neither fits, and only the 1 x 1 flow entry is placed at (0,0).
    Flow(5, 1);
    Flow(1, 1);
    std::vector<GridPlacement> out;
    packer.PackColumns(2, true, out);
    EXPECT_EQ(Cells(out), "(0,0 1x1)");
    out.clear();
    // Zero and negative column counts must return without placing anything, appending to the same
    // vector.
    packer.PackColumns(0, true, out);
    packer.PackColumns(-4, false, out);
    EXPECT_TRUE(out.empty()) << "fewer than one column places nothing";
    // No expectation follows: the test passes as long as both calls return.
    packer.EnsureRows(-3, -3);
    packer.EnsureRows(INT_MAX, INT_MAX); // held to the grid's bounds, not 2^62 cells
}

// A row is passed over as soon as no free run in it is as wide as the span,
// even when it has enough free cells in all: the first fit stays the first
// fit (the time a nearly full grid takes is measured in grid_pack_bench).
TEST_F(GridPackerTest, PassesRowsWithoutAWideEnoughRunAndStillTakesTheFirstFit)
{
    Explicit(4, 0, 1, 2); // cuts rows 0 and 1 into runs of 4 and 3
    Explicit(0, 2, 8, 1); // fills row 2
    Flow(3, 2);
    Flow(5, 1); // 6 free cells in row 0 and 1, but no run of 5
    Flow(2, 2);
    Flow(8, 2);
    // Tracing 8 columns: the 3 x 2 entry takes columns 0-2 of rows 0-1. That leaves runs of 1
    // (column 3) and 3 (columns 5-7) in those rows, and row 2 is full, so the 5 x 1 entry goes to
    // (0,3). The 2 x 2 entry still fits the run at (5,0). The 8 x 2 entry needs two empty rows and
    // first finds them at row 4.
    const std::vector<GridPlacement> out =
        Pack(Params(GridPackMode::FixedColumnsDense, 8, 0, 1, 1));
    EXPECT_EQ(Cells(out), "(4,0 1x2)(0,2 8x1)(0,0 3x2)(0,3 5x1)(5,0 2x2)(0,4 8x2)");
}
