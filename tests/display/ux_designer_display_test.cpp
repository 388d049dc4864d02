/*
 * Drags the first palette card of the UX designer dialog onto grid cell (3, 2) with the real
 * pointer, then checks the dropped item: its cell, that it is selected, that the drop preview is
 * gone and that the field with id 1008 names it ITEM_1. The module folder points at a folder under
 * the display output for the test and is cleared at its end, and the screen must match the
 * designer before the drag and after it.
 */
#include "tests/display/display_test_support.h"

#include "grid/ux_designer_dlg.h"
#include "platform/win32/shell_folders.h"

#include <memory>

using namespace brvl::backend;

namespace
{

// A card dragged from the palette by the real pointer lands in the grid cell
// under the drop.
TEST_F(DisplayTest, APaletteCardDraggedOntoTheGridLandsInTheCellUnderTheDrop)
{
    // The colour strip keeps its colours beside the executable.
    const std::filesystem::path bin = kDisplayOutput / "ux_designer_bin";
    // create_directories leaves an existing folder as it is, with whatever it holds.
    std::filesystem::create_directories(bin);
    brvl::win32::SetModuleFolderForTests(bin);

    // The small frame serves as the designer's owner; the designer is a window of its own, moved
    // to (20, 20).
    ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 200, 100}, WS_POPUP | WS_VISIBLE));
    auto designer = std::make_unique<CUXDesignerDlg>(&frame);
    ASSERT_TRUE(designer->Create(CUXDesignerDlg::kTemplateId, &frame));
    // SWP_NOSIZE keeps the size the dialog template gives it.
    designer->SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    designer->ShowWindow(SW_SHOW);
    const auto shot = kDisplayOutput / "display_ux_designer.png";
    ASSERT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(shot, *designer); }, kGenerousWait,
                              kPictureLook))
        << "the designer never showed";

    // Entry 0's card rectangle in palette client coordinates; its centre is where the press goes.
    const CDesignerPaletteWnd::EntryRects card = designer->palette.GetEntryRects(0);
    const POINT from = ScreenOf(designer->palette, (card.card.left + card.card.right) / 2,
                                (card.card.top + card.card.bottom) / 2);
    const CDesignerGridWnd::Geometry geometry = CDesignerGridWnd::GeometryOf(designer->grid.layout);
    // The cell the item must land in, matching gridX 3 and gridY 2 below.
    const RECT cell = geometry.CellRect(3, 2, 1, 1);
    // 10 px inside the cell's top left corner, so the drop falls within the cell and not on its
    // border.
    const POINT to = ScreenOf(designer->grid, cell.left + 10, cell.top + 10);
    // After the press come several moves with the button held, 20 px to the right, the midpoint
    // and the cell, and a longer pause before the release.
    const bool dropped = RunWhileDispatching(
        Xdotool("search --sync --onlyvisible --name '^UXDesigner$'") + " >/dev/null && " +
            Xdotool("mousemove " + At(from) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
                    At(POINT{from.x + 20, from.y}) + " sleep 0.1 mousemove " +
                    At(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}) + " sleep 0.1 mousemove " +
                    At(to) + " sleep 0.2 mouseup 1"),
        [&] { return !designer->grid.layout.items.empty(); });
    ASSERT_TRUE(dropped) << "nothing was dropped";
    // The wait took a non-empty layout as the drop, so its first item is the one dropped.
    const DesignerItem& item = designer->grid.layout.items.front();
    EXPECT_EQ(item.gridX, 3);
    EXPECT_EQ(item.gridY, 2);
    EXPECT_EQ(designer->grid.selectedId, item.instanceId);
    EXPECT_FALSE(designer->grid.dropPreviewVisible);
    CString parameterId;
    designer->GetDlgItemText(1008, parameterId);
    EXPECT_EQ(parameterId, CString(L"ITEM_1"));

    EXPECT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(shot, *designer); }, kGenerousWait,
                              kPictureLook))
        << "the screen lags behind the designer";
    EXPECT_GT(PhotographWhenDrawn(shot, ScreenAreaOf(*designer)), kBlankColours);
    designer->DestroyWindow();
    designer.reset();
    brvl::win32::SetModuleFolderForTests({});
}

} // namespace
