// libFuzzer harness for the control grid's packer: the input is read as the
// pack parameters, the cell geometry and a list of explicit and flow entries
// in bands, some of them without a window. Built by tests/fuzz/CMakeLists.txt
// (BRVL_FUZZ).
//
// Besides crashes, hangs and sanitizer reports it checks what every packing
// promises: rectangles inside the window range, never more columns than the
// grid holds, and in the dense modes no two flow placements on one cell.

#include "grid/grid_packer.h"

#include "controls/base/base_control_wnd.h"
#include "platform/backend/headless_backend.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace
{

// The least control there is: the packer reads nothing but whether its
// window exists.
class CCellWnd : public CBaseControlWnd
{
public:
    BOOL Create(const RECT& rect, CWnd* parent, UINT id) override
    {
        return CreateControlWindow(rect, parent, id, IDC_ARROW, false);
    }
    CSize GetPreferredSize() const override { return CSize(40, 40); }
};

// Explicit entries use the first three controls, flow entries the next four,
// so a placement tells which it is; the last control never gets a window.
constexpr int kControls = 8;
constexpr int kWindowless = kControls - 1;

struct Controls
{
    brvl::backend::HeadlessSession session;
    CWnd parent;
    std::array<CCellWnd, kControls> cells;

    Controls()
    {
        const LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
        if (!parent.CreateEx(0, cls, L"BrimvalePackerFuzz", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                             nullptr, nullptr))
        {
            std::abort();
        }
        for (int i = 0; i + 1 < kControls; ++i)
        {
            if (!cells[size_t(i)].Create(CRect(0, 0, 40, 40), &parent, UINT(0x3000 + i)))
            {
                std::abort();
            }
        }
    }
};

// Reads the input front to back; past its end every number is 0.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool More() const { return m_at < m_size; }

    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

    // Mostly small numbers, now and then anything an int holds.
    int Number()
    {
        const std::uint8_t head = Byte();
        if (head < 0xF0)
        {
            return int(head) - 8;
        }
        std::int32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            value = std::int32_t(std::uint32_t(value) << 8 | Byte());
        }
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "grid packer fuzz: %s\n", what);
    std::abort();
}

bool InWindowRange(LONG v)
{
    return v >= -32768 && v <= 32767;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Controls* const controls = new Controls; // lives as long as the process
    Reader in(data, size);
    GridPackParams params;
    params.mode = in.Number();
    params.columns = in.Number();
    params.width = in.Number();
    params.minColumns = in.Number();
    params.maxColumns = in.Number();
    GridPacker packer;
    packer.cellSize = in.Number();
    packer.gap = in.Number();
    packer.originX = in.Number();
    packer.originY = in.Number();
    packer.flowGroups.emplace_back();
    while (in.More())
    {
        const std::uint8_t kind = in.Byte();
        const bool isExplicit = (kind & 0x40) != 0;
        const int index = (kind & 0x30) == 0x30 ? kWindowless
                          : isExplicit          ? kind % 3
                                                : 3 + kind % 4;
        CBaseControlWnd* control = &controls->cells[size_t(index)];
        if (kind & 0x80)
        {
            packer.flowGroups.emplace_back();
        }
        if (isExplicit)
        {
            GridExplicitEntry entry{control, in.Number(), in.Number(), in.Number(), in.Number()};
            packer.explicitEntries.push_back(entry);
        }
        else
        {
            packer.flowGroups.back().push_back(GridFlowEntry{control, in.Number(), in.Number()});
        }
    }

    std::vector<GridPlacement> out;
    RECT bounds{};
    packer.Pack(params, out, &bounds);
    if (packer.RequiredColumns() < 1 || packer.RequiredColumns() > GridPacker::kMaxCells)
    {
        Fail("a column count outside 1 to kMaxCells");
    }
    const bool dense = params.mode == GridPackMode::FixedColumnsDense ||
                       params.mode == GridPackMode::FitColumnsDense;
    const bool flowing = dense || params.mode == GridPackMode::FixedColumns ||
                         params.mode == GridPackMode::FitColumns;
    // Cells of the placements checked so far; a placement of too many cells
    // to list turns the clash check off.
    std::set<std::pair<int, int>> taken;
    bool listing = true;
    const auto take = [&](const GridPlacement& placement, bool mayOverlap)
    {
        if (!listing || placement.spanX * std::int64_t(placement.spanY) > 4096)
        {
            listing = false;
            return;
        }
        for (int y = 0; y < placement.spanY; ++y)
        {
            for (int x = 0; x < placement.spanX; ++x)
            {
                if (!taken.emplace(placement.col + x, placement.row + y).second && !mayOverlap)
                {
                    Fail("a flow placement on a taken cell");
                }
            }
        }
    };
    const auto indexOf = [&](const CBaseControlWnd* control)
    {
        for (int i = 0; i < kControls; ++i)
        {
            if (control == &controls->cells[size_t(i)])
            {
                return i;
            }
        }
        Fail("a placement of a control no entry named");
    };
    for (const GridPlacement& placement : out)
    {
        const RECT& r = placement.rect;
        if (!InWindowRange(r.left) || !InWindowRange(r.top) || !InWindowRange(r.right) ||
            !InWindowRange(r.bottom))
        {
            Fail("a rectangle outside the window range");
        }
        const int index = indexOf(placement.control);
        if (index == kWindowless)
        {
            Fail("a control without a window was placed");
        }
        const bool isFlow = index >= 3;
        if (!flowing)
        {
            if (isFlow)
            {
                Fail("a flow entry placed in the explicit-only mode");
            }
            continue;
        }
        if (placement.col < 0 || placement.row < 0 || placement.spanX < 1 || placement.spanY < 1 ||
            placement.col >= GridPacker::kMaxCells || placement.row >= GridPacker::kMaxCells)
        {
            Fail("a packed placement outside the grid");
        }
        if (!isFlow && !dense)
        {
            Fail("an explicit entry placed in a mode that leaves it out");
        }
        // Explicit cells are placed first and may overlap each other.
        take(placement, !isFlow);
    }
    return 0;
}
