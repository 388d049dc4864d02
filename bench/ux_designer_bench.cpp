// The UX designer from its creation to its first complete paint: the catalogue,
// the palette, the grid and the colour strip made and every window painted
// once; aim under 100 ms.
//
// Then the designer on layouts of many items that each look different (every
// master knob has its own label): a Load through the Load button until the
// grid has painted, and a click that moves the selection to another item until
// everything it repainted is on screen. Three layouts, all within view, of
// knobs at their own span of 6 x 8 cells: 1,000 crowded one cell apart, each
// overlapping its neighbours (about 80 kB), and 10,000 and 100,000 in four
// piles, each pile on the same cells (about 0.8 and 8 MB). Aim under 1 s for
// each Load and click.
#include "grid/ux_designer_dlg.h"

#include "platform/backend/headless_backend.h"
#include "platform/win32/message_loop.h"
#include "platform/win32/shell_folders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr int kLoadButton = 1003;

class BenchFolder
{
public:
    BenchFolder() : m_path(std::filesystem::temp_directory_path() / "brvl_ux_designer_bench")
    {
        std::filesystem::create_directories(m_path);
        // The colour strip keeps its colours beside the executable.
        brvl::win32::SetModuleFolderForTests(m_path);
    }
    ~BenchFolder()
    {
        brvl::win32::SetModuleFolderForTests({});
        std::filesystem::remove_all(m_path);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

void OpenToFirstPaint(benchmark::State& state)
{
    brvl::backend::HeadlessSession session;
    const BenchFolder folder;
    for (auto _ : state)
    {
        CUXDesignerDlg dialog;
        dialog.Create(CUXDesignerDlg::kTemplateId, nullptr);
        dialog.ShowWindow(SW_SHOW);
        PumpPendingMessages();
        state.PauseTiming();
        dialog.DestroyWindow();
        PumpPendingMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenToFirstPaint)->Unit(benchmark::kMillisecond);

// Master knobs labelled "Knob <n>": crowded one cell apart twelve to a row,
// seven rows, and round again; or in kPiles piles two by two, the lower two a
// little over the upper two, each pile one item after another on the same
// cells. The grid's client is 744 x 621 pixels: each layout fills it.
struct ManyKnobs
{
    int count;
    bool stacked;
};

constexpr int kPiles = 4;
constexpr SIZE kKnobSpan{6, 8};

// The cell an item of ManyKnobs takes.
POINT KnobCell(const ManyKnobs& knobs, int index)
{
    if (knobs.stacked)
    {
        const int pile = index % kPiles;
        return POINT{(pile % 2) * 6, (pile / 2) * 6};
    }
    return POINT{index % 12, (index / 12) % 7};
}

std::filesystem::path WriteKnobs(const std::filesystem::path& folder, const ManyKnobs& knobs)
{
    const std::filesystem::path path = folder / ("knobs_" + std::to_string(knobs.count) +
                                                 (knobs.stacked ? "_stacked" : "") + ".json");
    std::ofstream out(path, std::ios::binary);
    out << R"({"pluginId":"bench.knobs","cellSize":40,"padding":2,"items":[)";
    for (int i = 0; i < knobs.count; ++i)
    {
        const POINT cell = KnobCell(knobs, i);
        char item[160];
        std::snprintf(item, sizeof item,
                      R"(%s{"kind":"master_knob","gridX":%ld,"gridY":%ld,"spanX":%ld,"spanY":%ld,)"
                      R"("label":"Knob %d"})",
                      i == 0 ? "" : ",", long(cell.x), long(cell.y), long(kKnobSpan.cx),
                      long(kKnobSpan.cy), i + 1);
        out << item << '\n';
    }
    out << "]}\n";
    return path;
}

// A designer window open with its file dialog answered by `path`.
class OpenDesigner
{
public:
    OpenDesigner(brvl::backend::HeadlessSession& session, const std::filesystem::path& path)
        : m_session(session)
    {
        session->SetResponder(
            [path](const brvl::backend::ModalRequest& request)
            {
                return request.kind == brvl::backend::ModalKind::FileDialog
                           ? brvl::backend::ModalAnswer::WithPath(path.wstring())
                           : brvl::backend::ModalAnswer::With(IDOK);
            });
        m_dialog.Create(CUXDesignerDlg::kTemplateId, nullptr);
        m_dialog.ShowWindow(SW_SHOW);
        PumpPendingMessages();
    }
    ~OpenDesigner()
    {
        m_dialog.DestroyWindow();
        PumpPendingMessages();
    }

    void Load()
    {
        CWnd* button = m_dialog.GetDlgItem(kLoadButton);
        m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kLoadButton, BN_CLICKED),
                             reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
        PumpPendingMessages();
    }

    // A press and release in the middle of the item at `cell`.
    void Click(POINT cell)
    {
        const CDesignerGridWnd::Geometry geometry = CDesignerGridWnd::GeometryOf(Layout());
        const RECT rect = geometry.CellRect(cell.x, cell.y, kKnobSpan.cx, kKnobSpan.cy);
        const POINT screen = brvl::backend::HeadlessBackend::ScreenPointOf(
            m_dialog.grid.GetSafeHwnd(), (rect.left + rect.right) / 2,
            (rect.top + rect.bottom) / 2);
        m_session->PressButton(screen);
        m_session->ReleaseButton(screen);
        PumpPendingMessages();
    }

    const DesignerLayout& Layout() const { return m_dialog.grid.layout; }
    int Selected() const { return m_dialog.grid.selectedId; }

private:
    brvl::backend::HeadlessSession& m_session;
    CUXDesignerDlg m_dialog;
};

const ManyKnobs kLayouts[] = {{1000, false}, {10000, true}, {100000, true}};

void LoadManyKnobs(benchmark::State& state)
{
    const ManyKnobs knobs = kLayouts[state.range(0)];
    brvl::backend::HeadlessSession session;
    const BenchFolder folder;
    const std::filesystem::path path = WriteKnobs(folder.Path(), knobs);
    OpenDesigner designer(session, path);
    for (auto _ : state)
    {
        designer.Load();
    }
    if (designer.Layout().items.size() != size_t(knobs.count))
    {
        state.SkipWithError("the layout did not load");
    }
    state.counters["items"] = double(knobs.count);
    state.counters["kB"] = double(std::filesystem::file_size(path)) / 1000.0;
}
BENCHMARK(LoadManyKnobs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void ClickManyKnobs(benchmark::State& state)
{
    const ManyKnobs knobs = kLayouts[state.range(0)];
    brvl::backend::HeadlessSession session;
    const BenchFolder folder;
    OpenDesigner designer(session, WriteKnobs(folder.Path(), knobs));
    designer.Load();
    // Two items in view, apart, clicked in turn: each click moves the selection.
    const POINT cells[2] = {KnobCell(knobs, 0), KnobCell(knobs, 3)};
    int clicks = 0;
    for (auto _ : state)
    {
        designer.Click(cells[clicks++ % 2]);
    }
    if (designer.Selected() == -1)
    {
        state.SkipWithError("the click selected nothing");
    }
}
BENCHMARK(ClickManyKnobs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
