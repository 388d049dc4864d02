// libFuzzer harness for a layout file as the UX designer loads it: read, held
// to the designer's limits as its Load command does, and painted as the grid
// paints it, into an in-memory picture through the platform's drawing code.
// Built by tests/fuzz/CMakeLists.txt (BRVL_FUZZ).
//
// Besides crashes, hangs and sanitizer reports it checks that what the limits
// hold is in range and holding again changes nothing. The grid paints the
// layout as loaded too: the designer keeps what a caller hands it.

#include "grid/designer_grid_wnd.h"
#include "grid/designer_layout_limits.h"

#include "platform/backend/headless_backend.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

// The input as a file without touching the disk.
std::wstring InputFile(const uint8_t* data, size_t size)
{
    static const int fd = ::memfd_create("designer-layout", 0);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    {
        std::abort();
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return std::wstring(path.begin(), path.end());
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "designer layout fuzz: %s\n", what);
    std::abort();
}

bool Within(const DesignerLimit& limit, int value)
{
    return value >= limit.low && value <= limit.high;
}

void Paint(const DesignerLayout& layout)
{
    CDesignerGridWnd::State state;
    state.layout = layout;
    state.size = SIZE{320, 240};
    if (!layout.items.empty())
    {
        const DesignerItem& first = layout.items.front();
        state.selectedId = first.instanceId;
        state.dragMode = CDesignerGridWnd::DragWidth;
        state.dragPreviewVisible = true;
        state.dragPreviewCell = POINT{first.gridX, first.gridY};
        state.dragPreviewSpan = SIZE{first.spanX, first.spanY};
        state.dropPreviewVisible = true;
        state.dropPreviewItem = layout.items.back();
    }
    Gdiplus::Bitmap bitmap(state.size.cx, state.size.cy, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(&bitmap);
    CDesignerGridWnd::Draw(graphics, state);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static brvl::backend::HeadlessSession session;
    DesignerLayout loaded;
    if (!DesignerLayout::Load(InputFile(data, size), loaded))
    {
        return 0;
    }
    DesignerLayout held = loaded;
    HoldToDesignerLimits(held);
    if (!Within(kCellSizeLimit, held.cellSize) || !Within(kPaddingLimit, held.padding))
    {
        Fail("a held cell size or padding is out of range");
    }
    for (const DesignerItem& item : held.items)
    {
        if (!Within(kGridCellLimit, item.gridX) || !Within(kGridCellLimit, item.gridY) ||
            !Within(kSpanLimit, item.spanX) || !Within(kSpanLimit, item.spanY))
        {
            Fail("a held cell or span is out of range");
        }
    }
    DesignerLayout again = held;
    if (!HoldToDesignerLimits(again).empty() || again != held)
    {
        Fail("holding a held layout changed it");
    }
    Paint(held);
    Paint(loaded);
    return 0;
}
