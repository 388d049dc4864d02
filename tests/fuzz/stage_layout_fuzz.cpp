// libFuzzer harness for a layout file as a stage's parameter page reads it from
// the "plugins" folder and as the designer's test dialog loads it: the page's
// controls are made, packed in the file's cells and in a dense flow, and the
// panel is painted into an in-memory picture. Built by tests/fuzz/CMakeLists.txt
// (BRVL_FUZZ).

#include "grid/control_grid_viewport_wnd.h"
#include "grid/parameter_page.h"

#include "engine/settings/parameter_catalog.h"
#include "platform/backend/headless_backend.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/shell_folders.h"
#include "platform/win32/window_picture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

struct Stage
{
    brvl::backend::HeadlessSession session;
    fs::path folder;
    CWnd parent;
    CControlGridViewportWnd viewport;

    Stage()
    {
        char name[] = "/dev/shm/brvl-stage-fuzz-XXXXXX";
        if (::mkdtemp(name) == nullptr)
        {
            std::abort();
        }
        folder = name;
        fs::create_directories(folder / "plugins");
        brvl::win32::SetModuleFolderForTests(folder);
        const LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
        if (!parent.CreateEx(0, cls, L"BrimvaleStageFuzz", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700,
                             nullptr, nullptr) ||
            !viewport.Create(CRect(0, 0, 640, 480), &parent, 8725))
        {
            std::abort();
        }
    }

    void Paint()
    {
        viewport.LayoutChildren();
        PumpPendingMessages();
        WindowPicture picture;
        ComposeWindowPicture(viewport.GetSafeHwnd(), picture);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Stage* const stage = new Stage; // lives as long as the process
    const fs::path path = stage->folder / "plugins" / "apprentice.json";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const ModeParameterGroup* group = FindModeParameterGroup("apprentice");
    if (group == nullptr)
    {
        std::abort();
    }
    const ParameterPage page = BuildParameterPage(*group, "apprentice", GridPackParams{});
    if (!page.fromLayoutFile)
    {
        return 0;
    }
    CControlGridPanelWnd& panel = stage->viewport.panel;
    panel.packParams = page.params;
    panel.RebuildControls(page.items);
    stage->Paint();
    panel.packParams = GridPackParams{GridPackMode::FitColumnsDense, 1, 0, 1, 64};
    panel.LayoutControls();
    stage->Paint();

    // As the designer's test dialog runs it: the file's cell size and gap too.
    panel.packParams = GridPackParams{GridPackMode::ExplicitOnly, 1, 0, 1, 1};
    stage->viewport.LoadLayout(path.wstring());
    stage->Paint();
    return 0;
}
