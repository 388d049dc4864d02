// The designer's grid, driven through injected input against a recording
// parent, and the test dialog, run modally through the dialog driver.

#include "grid/designer_grid_wnd.h"
#include "grid/designer_test_dlg.h"
#include "grid/placed_item_pictures.h"

#include "controls/base/painting_helpers.h"

#include "platform/win32/window_picture.h"
#include "tests/platform/dialog_driver.h"
#include "tests/platform/test_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// Builds a catalogue entry with the given spans and kind (kind 1 unless given); the name and the
// two trailing 80 values are the same for every entry made here. The tests reach a particular
// sample by its number, such as kind 14 for the needle values checked below.
ControlCatalogEntry Entry(int spanX, int spanY, int kind = 1)
{
    return ControlCatalogEntry{kind, "small knob", spanX, spanY, 80, 80};
}

// The id serves as both the instance id and the parameter number. The sample comes back at cell
// (0, 0), as the catalogue test checks, so the position must be set afterwards.
DesignerItem Placed(int id, int x, int y, int spanX, int spanY, int kind = 1)
{
    DesignerItem item = MakeSampleDesignerItem(Entry(spanX, spanY, kind), id, id, true, true);
    item.gridX = x;
    item.gridY = y;
    return item;
}

// A square kind-0 item with its own label. The labels make the stacked knobs in the pile test
// paint differently, so a wrongly skipped or wrongly drawn knob shows up in the pixel comparison.
DesignerItem Knob(int id, int x, int y, int span, const std::string& label)
{
    DesignerItem item = Placed(id, x, y, span, span, 0);
    item.label = label;
    return item;
}

// A paint of `state` as the window paints, within `clip`.
struct GridPicture
{
    // The bitmap takes the state's size. The clip is set before Draw so only pixels inside it can
    // change, and the rest stay at the bitmap's initial value. Two pictures compared with
    // Differences therefore agree outside their clips only if both start from the same blank
    // bitmap.
    GridPicture(const CDesignerGridWnd::State& state, const RECT& clip)
        : bitmap(state.size.cx, state.size.cy, Gdiplus::PixelFormat32bppPARGB)
    {
        Gdiplus::Graphics graphics(&bitmap);
        PrepareControlGraphics(graphics);
        graphics.SetClip(
            Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
        CDesignerGridWnd::Draw(graphics, state);
    }

    // Returns the packed ARGB value so two pictures compare by plain integer equality. There is no
    // bounds check, so callers keep x and y inside the bitmap.
    Gdiplus::ARGB At(int x, int y) const
    {
        Gdiplus::Color color;
        bitmap.GetPixel(x, y, &color);
        return color.GetValue();
    }

    // Pixels within `area` that differ from `other`'s.
    int Differences(const GridPicture& other, const RECT& area) const
    {
        // The area is half-open: right and bottom are not visited, matching RECT. A {0, 0, 300,
        // 300} area checks exactly 90000 pixels.
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
        {
            for (int x = area.left; x < area.right; ++x)
            {
                count += At(x, y) != other.At(x, y) ? 1 : 0;
            }
        }
        return count;
    }

    Gdiplus::Bitmap bitmap;
};

void SaveGridPicture(Gdiplus::Bitmap& bitmap, const std::string& name)
{
    // Writes under the build-configured output folder. A failed save is a non-fatal expectation,
    // so the test still checks its other results; the printed path lets a person find the picture.
    const std::filesystem::path path = std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / name;
    EXPECT_EQ(bitmap.SaveAsPng(path.string()), Gdiplus::Ok) << path;
    std::cout << "picture: " << path.string() << "\n";
}

void SaveWindowPicture(HWND window, const std::string& name)
{
    // Same as SaveGridPicture, but the live window is rendered instead of a bitmap painted from a
    // state.
    const std::filesystem::path path = std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / name;
    EXPECT_TRUE(RenderWindowToPng(window, path)) << path;
    std::cout << "picture: " << path.string() << "\n";
}

// ---------------------------------------------------------------- sample items

TEST(MakeSampleDesignerItem, GivesEveryCatalogueKindItsSample)
{
    struct Sample
    {
        ControlKind kind;
        const char* label; // nullptr: the kind name
        const char* textValue;
        bool framed;
    };
    // clang-format off
    const Sample samples[] = {
        {ControlKind::TextTitle, "Section Title", "", false},
        {ControlKind::TextCaption, "Small description", "", false},
        {ControlKind::TextCaptionBlock, "Details", "", false},
        {ControlKind::TextLabelStrip, "Text Label", "", true},
        {ControlKind::ValueReadout, "Readout", "12.3 dB", true},
        {ControlKind::TextBlock, "Title", "", true},
        {ControlKind::StereoFieldGraph, "Stereo Field", "Polar stereo graph", false},
        {ControlKind::CorrelationMeter, "Correlation", "Stereo phase correlation", false},
        {ControlKind::Goniometer, "Goniometer", "Stereo shape scope", false},
        {ControlKind::PeakSymmetryGraph, "Peak Symmetry", "Positive and negative peak balance", false},
        {ControlKind::SevenSegmentDisplay, "LUFS", "-9.8", true},
        {ControlKind::NixieDisplay, "Counter", "1234", true},
        {ControlKind::OutputMeter, "Out", "", true},
        {ControlKind::MenuBar, "Mode", "", true},
        {ControlKind::SegmentSwitch, "Focus", "", true},
        {ControlKind::PanelLight, "", "", true},
        {ControlKind::RoundTransportButton, "", "play", true},
        {ControlKind::ABMonitorSwitch, "MONITOR", "", true},
    };
    // clang-format on
    const std::vector<ControlCatalogEntry> catalogue = BuildControlCatalog();
    // The kind count is checked first, so adding a kind to the catalogue fails here before any
    // per-entry check.
    ASSERT_EQ(catalogue.size(), 31u);
    for (const ControlCatalogEntry& entry : catalogue)
    {
        // Names the entry in every failure raised inside this loop iteration.
        SCOPED_TRACE(entry.kindName);
        // Instance id 9 and parameter number 12 differ so the checks below can tell the arguments
        // apart: the third argument feeds instanceId and the fourth the "ITEM_12" parameter id.
        const DesignerItem item = MakeSampleDesignerItem(entry, 9, 12, true, true);
        EXPECT_EQ(item.instanceId, 9);
        EXPECT_EQ(int(item.kind), entry.kind);
        EXPECT_EQ(item.internalName, entry.kindName);
        EXPECT_EQ(item.parameterId, "ITEM_12");
        EXPECT_EQ(item.spanX, entry.spanX);
        EXPECT_EQ(item.spanY, entry.spanY);
        EXPECT_EQ(item.accentColor, COLORREF(0x5284E5));
        EXPECT_EQ(item.gridX, 0);
        EXPECT_EQ(item.gridY, 0);
        // The last matching sample wins. A kind missing from the table falls back to its kind name
        // as label, an empty text value, and both frame flags on.
        const Sample* sample = nullptr;
        for (const Sample& s : samples)
        {
            sample = s.kind == item.kind ? &s : sample;
        }
        EXPECT_EQ(item.label, sample != nullptr ? sample->label : entry.kindName);
        EXPECT_EQ(item.textValue, sample != nullptr ? sample->textValue : "");
        const bool framed = sample == nullptr || sample->framed;
        EXPECT_EQ(item.drawBackground, framed);
        // PanelLight keeps a background but never a border, even when its sample counts as framed.
        EXPECT_EQ(item.drawBorder, framed && item.kind != ControlKind::PanelLight);
    }
    // The new-item flags come through where the kind keeps them.
    EXPECT_FALSE(MakeSampleDesignerItem(Entry(1, 1), 1, 1, false, true).drawBorder);
    EXPECT_TRUE(MakeSampleDesignerItem(Entry(1, 1), 1, 1, false, true).drawBackground);
    EXPECT_FALSE(MakeSampleDesignerItem(Entry(1, 1, 26), 1, 1, true, false).drawBackground);

    // Kind 14 carries a display range of -20 to 6 with one decimal and a dB suffix, on top of its
    // value.
    const DesignerItem needle = MakeSampleDesignerItem(Entry(2, 2, 14), 1, 1, true, true);
    EXPECT_EQ(needle.value, 0.35);
    EXPECT_EQ(needle.displayMin, -20.0);
    EXPECT_EQ(needle.displayMax, 6.0);
    EXPECT_EQ(needle.displayDecimals, 1);
    EXPECT_EQ(needle.displaySuffix, " dB");
    const DesignerItem meter = MakeSampleDesignerItem(Entry(1, 3, 19), 1, 1, true, true);
    EXPECT_EQ(meter.value, 0.62);
    EXPECT_EQ(meter.secondaryValue, 0.74);
    EXPECT_TRUE(meter.hasSecondaryValue);
    // Kinds 20 to 23 carry step labels. stepCount must equal the number of labels, and
    // selectedIndex must point into them.
    struct Steps
    {
        int kind;
        std::vector<std::string> labels;
        int selected;
    };
    for (const Steps& s :
         {Steps{20, {"A", "B", "C", "D", "E"}, 2}, Steps{21, {"A", "B", "C", "D", "E"}, 2},
          Steps{22, {"Apprentice", "Maester"}, 0}, Steps{23, {"Low", "Mid", "High"}, 1}})
    {
        const DesignerItem item = MakeSampleDesignerItem(Entry(1, 1, s.kind), 1, 1, true, true);
        EXPECT_EQ(item.stepLabels, s.labels) << s.kind;
        EXPECT_EQ(item.stepCount, int(s.labels.size())) << s.kind;
        EXPECT_EQ(item.selectedIndex, s.selected) << s.kind;
    }
    // Kind-specific defaults follow: the toggle of kind 24, the fixed values of kinds 26 and 27,
    // and the tooltips of kinds 7 and 4. The tooltip of kind 7 uses a CRLF line break.
    EXPECT_TRUE(MakeSampleDesignerItem(Entry(1, 1, 24), 1, 1, true, true).toggleValue);
    EXPECT_EQ(MakeSampleDesignerItem(Entry(1, 1, 26), 1, 1, true, true).value, 1.0);
    EXPECT_EQ(MakeSampleDesignerItem(Entry(1, 1, 27), 1, 1, true, true).value, 0.0);
    EXPECT_EQ(MakeSampleDesignerItem(Entry(1, 1, 7), 1, 1, true, true).toolTip,
              "Wrapped text block.\r\nSecond line.");
    EXPECT_EQ(MakeSampleDesignerItem(Entry(1, 1, 4), 1, 1, true, true).toolTip,
              "Short supporting text.");
}

// ---------------------------------------------------------------- grid

class DesignerGridTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // The grid's 1000 x 800 client sets the out-of-client points used in the drop test. Settle
        // lets creation messages run before any input is injected.
        ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 1100, 900)));
        ASSERT_TRUE(grid.Create(CRect(0, 0, 1000, 800), &parent));
        Settle();
    }

    // Converts grid client coordinates to the screen coordinates that injected input and
    // UpdateDropPreview take. DropAt takes client coordinates directly.
    POINT At(int x, int y) const { return ScreenPoint(grid, x, y); }

    // The selections the parent was told of, in order.
    std::vector<int> Told() const
    {
        std::vector<int> ids;
        for (const LoggedMessage& entry : log.entries)
        {
            if (entry.window == "parent" && entry.message == WMU_DESIGNER_SELECTION)
            {
                EXPECT_EQ(entry.lParam, reinterpret_cast<LPARAM>(&grid));
                ids.push_back(int(entry.wParam));
            }
        }
        return ids;
    }

    // One move with the left button held between press and release, so the grid sees only the
    // start and the end point.
    void Drag(POINT from, POINT to)
    {
        session->PressButton(At(from.x, from.y));
        session->MoveMouse(At(to.x, to.y), MK_LBUTTON);
        session->ReleaseButton(At(to.x, to.y));
    }

    // Replaces the whole layout. The default 40 px cells with a 2 px gap give the 42 px pitch used
    // in the pixel arithmetic of these tests. nextItemCounter keeps the DesignerLayout default.
    void Layout(std::vector<DesignerItem> items, int cellSize = 40, int padding = 2)
    {
        DesignerLayout layout;
        layout.pluginId = "test";
        layout.cellSize = cellSize;
        layout.padding = padding;
        layout.items = std::move(items);
        grid.SetLayout(layout);
    }

    // at() throws on a bad index, so a missing item fails the test instead of reading past the
    // vector.
    const DesignerItem& Item(size_t index) const { return grid.layout.items.at(index); }

    // Parent and grid log into the same log that Told reads. log.Clear therefore drops earlier
    // notices from Told.
    RecordingWnd parent{"parent", log};
    CDesignerGridWnd grid;
};

TEST_F(DesignerGridTest, CreatesTheGridWindowAndItsCellGeometry)
{
    // The control id, the exact style bits and the window text are fixed values the rest of the
    // designer can look the grid up by.
    EXPECT_EQ(grid.GetDlgCtrlID(), 20482);
    EXPECT_EQ(grid.GetStyle(), DWORD(0x56010000));
    wchar_t name[64] = {};
    grid.GetWindowText(name, 64);
    EXPECT_EQ(std::wstring(name), L"BrimvaleDesignerGridWnd");

    const CDesignerGridWnd::Geometry geometry{40, 2};
    // Cells start 12 px in and step by pitch 42, and a span of n covers n * 42 - 2 px. Cell (2, 1)
    // with span 3 x 2 gives left 12 + 84 = 96, top 12 + 42 = 54, right 96 + 124 = 220 and bottom
    // 54 + 82 = 136.
    const RECT item = geometry.CellRect(2, 1, 3, 2);
    EXPECT_EQ(CRect(item), CRect(96, 54, 220, 136));
    const RECT width = CDesignerGridWnd::Geometry::WidthHandle(item);
    const RECT height = CDesignerGridWnd::Geometry::HeightHandle(item);
    // Each handle is a 10 px square centred on an edge. The width handle sits on the right edge
    // 220 at the middle row (54 + 136) / 2 = 95. The height handle sits on the bottom edge 136 at
    // the middle column (96 + 220) / 2 = 158.
    EXPECT_EQ(CRect(width), CRect(215, 90, 225, 100));
    EXPECT_EQ(CRect(height), CRect(153, 131, 163, 141));
    // Pitches below 1 are held to 1 cell and no gap; the layout keeps its values.
    for (const DesignerLayout& layout :
         {DesignerLayout{"p", 0, -5, 1, {}}, DesignerLayout{"p", -40, -50, 1, {}}})
    {
        // GeometryOf is what clamps; the layout passed in keeps its stored values.
        const CDesignerGridWnd::Geometry held = CDesignerGridWnd::GeometryOf(layout);
        EXPECT_EQ(held.cellSize, 1);
        EXPECT_EQ(held.padding, 0);
        EXPECT_EQ(held.Pitch(), 1);
    }
    // Huge spans and cells stay within int.
    const RECT huge = geometry.CellRect(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(huge.left, 1 << 28);
    EXPECT_EQ(huge.right, 1 << 28);
    EXPECT_EQ(huge.top, -(1 << 28));
}

TEST_F(DesignerGridTest, AddItemTakesTheFirstFreeCellAndSelectsIt)
{
    // Each add takes the next instance id and the next parameter number from the same counter. The
    // second 4 x 2 item goes to column 4, right after the first in row 0. Each add selects the new
    // item and tells the parent, and two adds leave the counter at 3.
    grid.AddItem(Entry(4, 2));
    EXPECT_EQ(Item(0).instanceId, 1);
    EXPECT_EQ(Item(0).parameterId, "ITEM_1");
    EXPECT_EQ(CPoint(Item(0).gridX, Item(0).gridY), CPoint(0, 0));
    grid.AddItem(Entry(4, 2));
    EXPECT_EQ(Item(1).instanceId, 2);
    EXPECT_EQ(Item(1).parameterId, "ITEM_2");
    EXPECT_EQ(CPoint(Item(1).gridX, Item(1).gridY), CPoint(4, 0));
    EXPECT_EQ(grid.selectedId, 2);
    EXPECT_EQ(Told(), (std::vector<int>{1, 2}));
    EXPECT_EQ(grid.layout.nextItemCounter, 3);

    // Only other items count: a 6 x 8 starts at column 15 and reaches past it.
    Layout({Placed(1, 0, 0, 15, 64)});
    // The first argument is an item id to ignore (-1 for none). With item 1 ignored, its own cells
    // count as free. Row 64 lies past an item spanning rows 0 to 63.
    EXPECT_TRUE(grid.IsAreaFree(-1, 15, 0, 6, 8));
    EXPECT_FALSE(grid.IsAreaFree(-1, 14, 63, 1, 1));
    EXPECT_TRUE(grid.IsAreaFree(1, 14, 63, 1, 1));
    EXPECT_TRUE(grid.IsAreaFree(-1, 14, 64, 1, 1)); // half-open
    grid.AddItem(Entry(6, 8));
    EXPECT_EQ(CPoint(Item(1).gridX, Item(1).gridY), CPoint(15, 0));

    // A full range falls back to cell (0, 0) and still adds the item.
    Layout({Placed(1, 0, 0, 16, 64)});
    grid.AddItem(Entry(1, 1));
    ASSERT_EQ(grid.layout.items.size(), 2u);
    EXPECT_EQ(CPoint(Item(1).gridX, Item(1).gridY), CPoint(0, 0));
}

TEST_F(DesignerGridTest, DropsSearchFromTheCellUnderThePoint)
{
    struct Drop
    {
        POINT at;
        POINT cell;
    };
    // The cell under a point is (x - 12) / 42 and (y - 12) / 42, clamped at 0. The point (100, 60)
    // gives cell (2, 1). The point (999, 799) gives column 23, row 18. Column 23 is past column
    // 15, so row 18 has no start in range, and the search moves on to row 19 at column 0. The
    // point (800, 12) gives column 18 in row 0, so the item lands at (0, 1).
    for (const Drop d : {Drop{{11, 11}, {0, 0}}, Drop{{100, 60}, {2, 1}}, Drop{{0, 0}, {0, 0}},
                         Drop{{999, 799}, {0, 19}}, Drop{{800, 12}, {0, 1}}})
    {
        Layout({});
        ASSERT_TRUE(grid.DropAt(Entry(1, 1), d.at)) << d.at.x << "," << d.at.y;
        EXPECT_EQ(CPoint(Item(0).gridX, Item(0).gridY), d.cell) << d.at.x << "," << d.at.y;
    }
    // Outside the client: nothing taken, nothing told.
    Layout({});
    log.Clear();
    // The client is half-open: x = 1000 and y = 800 lie outside it, as does x = -1.
    for (const POINT outside : {POINT{-1, 5}, POINT{1000, 5}, POINT{5, 800}})
    {
        EXPECT_FALSE(grid.DropAt(Entry(1, 1), outside));
    }
    EXPECT_EQ(grid.layout.nextItemCounter, 1);
    EXPECT_TRUE(Told().empty());
    // A full range refuses the drop but uses up a parameter number and an id.
    Layout({Placed(5, 0, 0, 16, 64)});
    EXPECT_FALSE(grid.DropAt(Entry(1, 1), POINT{20, 20}));
    EXPECT_EQ(grid.layout.items.size(), 1u);
    EXPECT_TRUE(Told().empty());
    grid.AddItem(Entry(1, 1));
    EXPECT_EQ(Item(1).instanceId, 7);
    EXPECT_EQ(Item(1).parameterId, "ITEM_2");
    // The drop's row ends at column 15, later rows start at 0.
    Layout({Placed(1, 0, 0, 16, 1), Placed(2, 0, 1, 3, 1)});
    ASSERT_TRUE(grid.DropAt(Entry(1, 1), POINT{20, 20}));
    EXPECT_EQ(CPoint(Item(2).gridX, Item(2).gridY), CPoint(3, 1));
}

TEST_F(DesignerGridTest, TheDropPreviewShowsWhereADropWouldLand)
{
    Layout({Placed(1, 0, 0, 2, 2)});
    const ControlCatalogEntry entry = Entry(1, 1);
    // The point (20, 20) falls on cell (0, 0), which item 1 occupies, so the preview moves to (2,
    // 0), the first free cell in the same search order a drop uses.
    grid.UpdateDropPreview(&entry, At(20, 20));
    ASSERT_TRUE(grid.dropPreviewVisible);
    EXPECT_EQ(CPoint(grid.dropPreviewItem.gridX, grid.dropPreviewItem.gridY), CPoint(2, 0));
    // The preview shows the parameter id a drop would take (ITEM_1) but uses instance id -1, and
    // it consumes nothing from the counters.
    EXPECT_EQ(grid.dropPreviewItem.instanceId, -1);
    EXPECT_EQ(grid.dropPreviewItem.parameterId, "ITEM_1");
    EXPECT_EQ(grid.layout.nextItemCounter, 1); // nothing taken
    grid.UpdateDropPreview(&entry, At(-5, 20));
    EXPECT_FALSE(grid.dropPreviewVisible);
    grid.UpdateDropPreview(&entry, At(100, 60));
    EXPECT_TRUE(grid.dropPreviewVisible);
    // A null entry hides the preview, just as a point outside the client does.
    grid.UpdateDropPreview(nullptr, At(100, 60));
    EXPECT_FALSE(grid.dropPreviewVisible);
}

TEST_F(DesignerGridTest, DragsMoveByWholePitchesAndStopAtTheEdges)
{
    // The offset is cut to whole pitches toward zero: 41 px moves nothing and 42 px moves one
    // column. The drag to (-300, -300) wants about -10 columns from column 3, but cells stop at 0.
    // After each release dragMode returns to 0 and the drag preview is hidden.
    Layout({Placed(1, 2, 2, 2, 2)});
    // Item (2, 2) span 2 x 2: pixels 96..178; the body's middle is (120, 120).
    Drag({120, 120}, {161, 120});
    EXPECT_EQ(grid.selectedId, 1);
    EXPECT_EQ(CPoint(Item(0).gridX, Item(0).gridY), CPoint(2, 2)) << "41 px is no pitch";
    Drag({120, 120}, {162, 120});
    EXPECT_EQ(CPoint(Item(0).gridX, Item(0).gridY), CPoint(3, 2)) << "42 px is one";
    Drag({150, 120}, {-300, -300});
    EXPECT_EQ(CPoint(Item(0).gridX, Item(0).gridY), CPoint(0, 0)) << "cells stop at 0";
    EXPECT_EQ(grid.dragMode, 0);
    EXPECT_FALSE(grid.dragPreviewVisible);

    // Handles: width at (left + width - 5, middle), height at (middle, bottom - 5).
    Layout({Placed(1, 0, 0, 3, 3)});
    Drag({60, 60}, {60, 60}); // select; a click without a move changes nothing
    EXPECT_EQ(Item(0).spanX, 3);
    // A drag of 84 px, two pitches, widens the span from 3 to 5, making the rect 12..220, whose
    // middle column is 116.
    Drag({136, 73}, {136 + 84, 73});
    EXPECT_EQ(Item(0).spanX, 5);
    Drag({116, 136}, {116, 136 - 42});
    EXPECT_EQ(Item(0).spanY, 2);
    // The height is now 2, so the rect runs 12..94 and its middle row is 53. The drag far to the
    // left wants a negative span, which is held at 1.
    Drag({220, 52}, {0, 52});
    EXPECT_EQ(Item(0).spanX, 1) << "spans stop at 1";
    // A width of 1 makes the rect 12..52 wide, with middle column 32 and bottom 94.
    Drag({31, 94}, {31, -500});
    EXPECT_EQ(Item(0).spanY, 1);
    // The later presses all land on the already selected item, so only the first press sends a
    // notice.
    EXPECT_EQ(Told(), (std::vector<int>{1})) << "a commit sends nothing";
}

TEST_F(DesignerGridTest, AReleaseOverAnOccupiedAreaKeepsTheItem)
{
    Layout({Placed(1, 0, 0, 2, 2), Placed(2, 4, 0, 2, 2)});
    session->PressButton(At(30, 30));
    // Moving three pitches right wants cell (3, 0). The 2-wide item would then cover columns 3 and
    // 4, and item 2 occupies column 4, so the preview is shown but marked invalid.
    session->MoveMouse(At(30 + 3 * 42, 30), MK_LBUTTON);
    EXPECT_TRUE(grid.dragPreviewVisible);
    EXPECT_FALSE(grid.dragPreviewValid);
    EXPECT_EQ(CPoint(grid.dragPreviewCell), CPoint(3, 0));
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(grid.GetSafeHwnd(), picture));
    // The preview's fill and dashed outline are red over the free cell (3, 0).
    const COLORREF inside = picture.ColorAt(12 + 3 * 42 + 20, 30);
    EXPECT_GT(GetRValue(inside), GetBValue(inside));
    SaveWindowPicture(grid.GetSafeHwnd(), "designer_grid_invalid_drag.png");
    // An invalid target commits nothing: the item stays at (0, 0) and the preview is cleared.
    session->ReleaseButton(At(30 + 3 * 42, 30));
    EXPECT_EQ(CPoint(Item(0).gridX, Item(0).gridY), CPoint(0, 0));
    EXPECT_FALSE(grid.dragPreviewVisible);
}

TEST_F(DesignerGridTest, TheSelectedItemsHandleWinsOverAnItemOnTop)
{
    // Item 2 lies over the right edge of item 1, so item 1's width handle is
    // inside item 2.
    Layout({Placed(1, 0, 0, 2, 2), Placed(2, 1, 0, 2, 2)});
    // Item 2 starts at x 54, so (20, 20) hits only item 1.
    session->PressButton(At(20, 20));
    session->ReleaseButton(At(20, 20));
    ASSERT_EQ(grid.selectedId, 1);
    // Item 1 spans 12..94, so its width handle covers x 89..99 and y 48..58, inside item 2 (x
    // 54..136).
    const RECT handle = CDesignerGridWnd::Geometry::WidthHandle(
        CDesignerGridWnd::GeometryOf(grid.layout).ItemRect(Item(0)));
    session->PressButton(At(handle.left + 5, handle.top + 5));
    EXPECT_EQ(grid.selectedId, 1);
    EXPECT_EQ(grid.dragMode, CDesignerGridWnd::DragWidth);
    session->ReleaseButton(At(handle.left + 5, handle.top + 5));
    // Without a selection the item on top wins.
    session->PressButton(At(500, 500));
    session->ReleaseButton(At(500, 500));
    EXPECT_EQ(grid.selectedId, -1);
    // With no selection, the hit test picks the item later in the list, item 2, and starts a move
    // instead of a resize.
    session->PressButton(At(handle.left + 5, handle.top + 5));
    EXPECT_EQ(grid.selectedId, 2);
    EXPECT_EQ(grid.dragMode, CDesignerGridWnd::DragMove);
    session->ReleaseButton(At(handle.left + 5, handle.top + 5));
    EXPECT_EQ(Told(), (std::vector<int>{1, -1, 2}));
    // A press gives the grid the keyboard focus, which the Delete handling relies on.
    EXPECT_EQ(::GetFocus(), grid.GetSafeHwnd());
}

TEST_F(DesignerGridTest, SetLayoutContinuesTheLayoutsCounters)
{
    // The next instance id follows the largest id in the layout, 7, not the last one, 3.
    Layout({Placed(7, 0, 0, 1, 1), Placed(3, 1, 0, 1, 1)});
    grid.AddItem(Entry(1, 1));
    EXPECT_EQ(Item(2).instanceId, 8);
    DesignerLayout zero;
    zero.nextItemCounter = 0;
    grid.selectedId = 5;
    // Without items, the next instance id restarts at 1. A stored counter of 0 still yields
    // ITEM_1, as checked below.
    grid.SetLayout(zero);
    EXPECT_EQ(grid.selectedId, 5) << "the selection is the dialog's to clear";
    EXPECT_EQ(grid.nextInstanceId, 1);
    grid.AddItem(Entry(1, 1));
    EXPECT_EQ(Item(0).parameterId, "ITEM_1");
    EXPECT_EQ(Item(0).instanceId, 1);
    // Passing the grid's own layout by reference must not clear it while it is being copied in.
    grid.SetLayout(grid.layout); // its own layout: kept
    EXPECT_EQ(grid.layout.items.size(), 1u);
}

TEST_F(DesignerGridTest, DeleteRemovesTheSelectedItemOnly)
{
    Layout({Placed(1, 0, 0, 1, 1), Placed(2, 2, 0, 1, 1)});
    // Item 1 at (0, 0) spans 12..52, so (30, 30) hits it.
    session->Click(At(30, 30));
    // The class takes no double-clicks: a second click at once is a press too.
    grid.selectedId = -1;
    session->Click(At(30, 30));
    ASSERT_EQ(grid.selectedId, 1);
    // Arrow keys and Insert leave the items alone; only Delete acts.
    session->Key(VK_LEFT);
    session->Key(VK_INSERT);
    EXPECT_EQ(grid.layout.items.size(), 2u);
    session->Key(VK_DELETE);
    // Removing the selected item also clears the selection and tells the parent -1.
    ASSERT_EQ(grid.layout.items.size(), 1u);
    EXPECT_EQ(Item(0).instanceId, 2);
    EXPECT_EQ(grid.selectedId, -1);
    EXPECT_EQ(Told(), (std::vector<int>{1, 1, -1}));
    session->Key(VK_DELETE); // nothing selected
    EXPECT_EQ(grid.layout.items.size(), 1u);
    EXPECT_EQ(Told(), (std::vector<int>{1, 1, -1}));
}

// In the modeless designer the keys pass the dialog manager first; Delete is
// not one of its keys, so it reaches the focused grid.
TEST_F(DesignerGridTest, DeleteReachesTheGridInsideAModelessDialog)
{
    // A dialog built from a template with no controls and made modeless through CreateIndirect.
    // Keys therefore go through the dialog manager before they reach the child grid.
    brvl::win32::DialogTemplate empty;
    empty.caption = L"Designer";
    empty.cx = 300;
    empty.cy = 200;
    empty.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    CDialogEx dialog(empty);
    ASSERT_TRUE(dialog.CreateIndirect(empty));
    CDesignerGridWnd inner;
    ASSERT_TRUE(inner.Create(CRect(0, 0, 300, 200), &dialog));
    // The two 1 x 1 items land at cells (0, 0) and (1, 0), so grid point (20, 20) hits item 1.
    inner.AddItem(Entry(1, 1));
    inner.AddItem(Entry(1, 1));
    Settle();
    session->Click(ScreenPoint(inner, 20, 20));
    ASSERT_EQ(inner.selectedId, 1);
    session->Key(VK_DELETE);
    ASSERT_EQ(inner.layout.items.size(), 1u);
    EXPECT_EQ(inner.layout.items[0].instanceId, 2);
    // The grid is destroyed before its parent dialog, and both go before the fixture's own
    // windows.
    inner.DestroyWindow();
    dialog.DestroyWindow();
}

TEST_F(DesignerGridTest, BadGeometryNeitherHangsNorStopsDrops)
{
    struct Case
    {
        int cellSize;
        int padding;
    };
    // The cases are a zero or negative cell size, a huge cell size, a negative gap, and the
    // smallest valid pair 1/0.
    for (const Case c : {Case{0, -5}, Case{-40, 2}, Case{1000000, 2}, Case{40, -50}, Case{1, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.cellSize << "/" << c.padding);
        // Item 4 would be a picture of some 29000 px square at 40 px cells.
        Layout({Placed(1, -3, -3, 2, 2), Placed(2, 5, 5, 1000000, 1000000), Placed(3, 1, 1, -2, 0),
                Placed(4, 2, 2, 700, 700)},
               c.cellSize, c.padding);
        WindowPicture picture;
        // Each case must paint, accept a drop at client (100, 60), and survive drags far past both
        // corners of the client.
        EXPECT_TRUE(ComposeWindowPicture(grid.GetSafeHwnd(), picture));
        EXPECT_TRUE(grid.DropAt(Entry(1, 1), POINT{100, 60}));
        Drag({30, 30}, {900, 700});
        Drag({999, 799}, {-900, -700});
        EXPECT_EQ(grid.layout.cellSize, c.cellSize) << "the stored values stay";
        EXPECT_EQ(grid.layout.padding, c.padding);
    }
}

TEST_F(DesignerGridTest, ACaptureLossMidDragCommitsNothing)
{
    Layout({Placed(1, 0, 0, 1, 1)});
    // A second top-level window, placed off to the side of the parent, takes the mouse capture in
    // the middle of the drag.
    RecordingWnd thief("thief", log);
    ASSERT_TRUE(thief.CreateTopLevel(CRect(1200, 0, 1300, 100)));
    session->PressButton(At(30, 30));
    // Two pitches right is a free, valid target, so a commit would visibly move the item.
    session->MoveMouse(At(30 + 84, 30), MK_LBUTTON);
    ASSERT_TRUE(grid.dragPreviewValid);
    // Clearing the log here means Told only sees notices sent after the capture changes.
    log.Clear();
    // Losing capture ends the drag at once and hides the preview, before any button release
    // arrives.
    thief.SetCapture();
    EXPECT_EQ(grid.dragMode, 0);
    EXPECT_FALSE(grid.dragPreviewVisible);
    ::ReleaseCapture();
    session->ReleaseButton(At(30 + 84, 30));
    EXPECT_EQ(CPoint(Item(0).gridX, Item(0).gridY), CPoint(0, 0));
    EXPECT_TRUE(Told().empty());
    thief.DestroyWindow();
}

TEST_F(DesignerGridTest, PaintsItemsSelectionAndPreviews)
{
    // Items of kinds 1, 14 and 18, so several painters appear in one picture.
    Layout({Placed(1, 0, 0, 2, 2), Placed(2, 3, 0, 3, 2, 14), Placed(3, 0, 3, 4, 1, 18)});
    // Holding the button after one pitch right and two down keeps a drag preview on screen. The
    // drop preview of a 2 x 2 knob at (300, 200) is added on top.
    session->PressButton(At(30, 30));
    session->MoveMouse(At(30 + 42, 30 + 84), MK_LBUTTON);
    const ControlCatalogEntry knob = Entry(2, 2, 0);
    grid.UpdateDropPreview(&knob, At(300, 200));
    ASSERT_TRUE(grid.dropPreviewVisible);
    SaveWindowPicture(grid.GetSafeHwnd(), "designer_grid.png");
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(grid.GetSafeHwnd(), picture));
    // The 12 px margin at (5, 5) holds only background.
    EXPECT_EQ(picture.ColorAt(5, 5), 0x100E0Cu); // background
    // A grid line at x = 12.5, between cells.
    EXPECT_GT(std::max(GetGValue(picture.ColorAt(12, 500)), GetGValue(picture.ColorAt(13, 500))),
              0x1A);
    // The middle of the selected item's width handle: the orange accent fill.
    const RECT handle = CDesignerGridWnd::Geometry::WidthHandle(RECT{12, 12, 94, 94});
    const COLORREF fill = picture.ColorAt(handle.left + 5, handle.top + 5);
    EXPECT_GT(GetRValue(fill), 0xA0);
    EXPECT_GT(GetRValue(fill), GetGValue(fill));
    EXPECT_GT(GetGValue(fill), GetBValue(fill));
    // The release ends the drag, so the capture is not left with the grid when the test tears
    // down.
    session->ReleaseButton(At(30 + 42, 30 + 84));
}

// A click moves the selection: the window repaints the old and the new
// selection's reach (cells and handles) only, and then shows what a full
// paint of the same state shows.
TEST_F(DesignerGridTest, AClickRepaintsOnlyTheOldAndNewSelection)
{
    // The knobs are far apart: item 1 at (0, 0), item 2 at (6, 0), item 3 at (0, 8). A repaint of
    // one selection's area can therefore not cover another's by accident.
    Layout({Knob(1, 0, 0, 2, "One"), Knob(2, 6, 0, 2, "Two"), Knob(3, 0, 8, 3, "Three")});
    // With presentation on, the session keeps the parts it presents. They are read below through
    // LastPresentedParts.
    session->SetPresentation(true);
    session->Click(At(30, 30));
    PumpPendingMessages();
    ASSERT_EQ(grid.selectedId, 1);

    const CDesignerGridWnd::Geometry geometry{40, 2};
    // The reach of an item is its rect plus both handles, since each handle sticks 5 px past an
    // edge.
    const auto reach = [&](const DesignerItem& item)
    {
        RECT rect = geometry.ItemRect(item);
        const RECT width = CDesignerGridWnd::Geometry::WidthHandle(rect);
        const RECT height = CDesignerGridWnd::Geometry::HeightHandle(rect);
        ::UnionRect(&rect, &rect, &width);
        ::UnionRect(&rect, &rect, &height);
        return rect;
    };
    RECT changed{};
    const RECT one = reach(Item(0));
    const RECT two = reach(Item(1));
    ::UnionRect(&changed, &one, &two);
    // x = 12 + 6 * 42 + 40 = 304 lies inside item 2's span of 264..346.
    session->PressButton(At(12 + 6 * 42 + 40, 50));
    ASSERT_EQ(grid.selectedId, 2);
    RECT repainted{};
    // The grid sits at the parent's client origin, so the presented parts share the grid's
    // coordinates.
    for (const RECT& part : session->LastPresentedParts(parent.GetSafeHwnd()))
    {
        ::UnionRect(&repainted, &repainted, &part);
    }
    // A 2 px margin around the changed area is allowed. The test demands both that the changed
    // area is fully covered and that nothing outside the margin is repainted.
    RECT slack = changed;
    ::InflateRect(&slack, 2, 2);
    RECT covered{};
    ::IntersectRect(&covered, &repainted, &changed);
    EXPECT_TRUE(::EqualRect(&covered, &changed)) << "both selections are repainted";
    RECT within{};
    ::IntersectRect(&within, &repainted, &slack);
    EXPECT_TRUE(::EqualRect(&within, &repainted)) << "and nothing past them";
    session->ReleaseButton(At(12 + 6 * 42 + 40, 50));
    PumpPendingMessages();

    WindowPicture shown;
    ASSERT_TRUE(ComposeWindowPicture(grid.GetSafeHwnd(), shown));
    CDesignerGridWnd::State state = grid.GetState();
    // Without pictures, Draw paints every item directly, giving a reference free of any reuse
    // between paints.
    state.pictures = nullptr;
    const GridPicture full(state, RECT{0, 0, 1000, 800});
    int differences = 0;
    // Every pixel of the shown window must equal the full paint, so the partial repaints left no
    // stale pixels.
    for (int y = 0; y < shown.height; ++y)
    {
        for (int x = 0; x < shown.width; ++x)
        {
            differences +=
                shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)] != full.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differences, 0);
    SaveWindowPicture(grid.GetSafeHwnd(), "designer_grid_after_click.png");
}

TEST(DesignerGridDraw, PaintsAtAnySize)
{
    brvl::backend::HeadlessSession session;
    CDesignerGridWnd::State state;
    state.layout.items = {Placed(1, 0, 0, 2, 2), Placed(2, 1, 1, 2, 2)};
    state.selectedId = 2;
    state.dragMode = CDesignerGridWnd::DragWidth;
    state.dragPreviewVisible = true;
    // The 1 x 1 and 11 x 11 sizes lie inside the 12 px margin. The 12 x 300 and 600 x 30 sizes are
    // a thin strip each way. The state is mid-resize with a preview visible.
    for (const SIZE size : {SIZE{1, 1}, SIZE{11, 11}, SIZE{12, 300}, SIZE{600, 30}})
    {
        state.size = size;
        Gdiplus::Bitmap bitmap(size.cx, size.cy, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics graphics(&bitmap);
        CDesignerGridWnd::Draw(graphics, state);
        // GDI+ reports a failed draw call only through the last status, so it is checked after
        // each paint.
        EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok);
    }
}

// A pile of knobs, each with its own label, on a base that peeks out around
// it: a paint draws the base, the selected knob (its handles stick out of the
// pile) and the top knob only, nothing outside the clip and nothing under two
// overlapping knobs that hide it together, and shows what a paint of the
// knobs that show alone shows.
TEST(DesignerGridDraw, PaintsOnlyWhatTheClipShowsAndNothingHiddenUnderOpaqueItems)
{
    brvl::backend::HeadlessSession session;
    CDesignerGridWnd::State pile;
    pile.size = SIZE{600, 300};
    // The base at (3, 0) with span 4 covers x 138..304, around the 30 knobs stacked at (4, 1) span
    // 2 (x 180..262).
    pile.layout.items.push_back(Knob(1, 3, 0, 4, "Base"));
    for (int i = 0; i < 30; ++i)
    {
        pile.layout.items.push_back(Knob(2 + i, 4, 1, 2, "Knob " + std::to_string(i)));
    }
    pile.layout.items.push_back(Knob(40, 12, 0, 2, "Away")); // x 516 to 598
    // Hidden by two opaque items that overlap, though by neither alone.
    DesignerItem wide = Knob(41, 0, 4, 2, "Wide");
    wide.spanX = 4;
    DesignerItem left = Knob(42, 0, 4, 2, "Left");
    left.spanX = 3;
    pile.layout.items.insert(pile.layout.items.end(), {wide, left, Knob(43, 2, 4, 2, "Right")});
    // Id 12 is knob 10, at index 11 of the items.
    pile.selectedId = 12;
    const RECT clip{0, 0, 300, 300};
    PlacedItemPictures pictures;
    pile.pictures = &pictures;
    const GridPicture clipped(pile, clip);
    // Five items are painted: the base, the selected knob, the top knob (index 30) and Left and
    // Right. Away is outside the clip, and Wide and the other knobs are hidden.
    EXPECT_EQ(pictures.PaintedCount(), 5);

    CDesignerGridWnd::State alone = pile;
    alone.pictures = nullptr;
    const std::vector<DesignerItem>& items = pile.layout.items;
    // The same five items drawn without pictures must match the optimised paint inside the clip.
    alone.layout.items = {items[0], items[11], items[30], items[33], items[34]};
    const GridPicture reference(alone, clip);
    EXPECT_EQ(clipped.Differences(reference, clip), 0);
    // The selected knob's width handle, orange, beside the top knob.
    const RECT knob = CDesignerGridWnd::Geometry{40, 2}.CellRect(4, 1, 2, 2);
    const RECT handle = CDesignerGridWnd::Geometry::WidthHandle(knob);
    // handle.right - 2 = 265 lies past the knob's right edge at 262 but inside the base, so only
    // the selected knob's handle can make this pixel orange.
    const Gdiplus::Color fill(clipped.At(handle.right - 2, handle.top + 5));
    EXPECT_GT(fill.GetR(), 0xA0);
    EXPECT_GT(fill.GetR(), fill.GetB());

    // Without a clip the far item is painted too, and the pile looks the same.
    GridPicture whole(pile, RECT{0, 0, 600, 300});
    // After this paint the count reads 6, since Away at x 516..598 now lies inside the clip.
    EXPECT_EQ(pictures.PaintedCount(), 6);
    EXPECT_EQ(whole.Differences(clipped, clip), 0);
    SaveGridPicture(whole.bitmap, "designer_grid_pile.png");
}

// A cell size and gap at the ends of int: the pitch stays positive and inside
// int, and a paint draws a bounded grid and returns.
TEST(DesignerGridDraw, HugeCellsAndGapsKeepAPositivePitchAndPaint)
{
    brvl::backend::HeadlessSession session;
    struct Case
    {
        int cellSize, padding, wantCell, wantGap;
    };
    // Each value is clamped on its own: cells to 1024 and gaps to 1024 at the top, and INT32_MIN
    // gives 1 and 0. The pitch is then at most 2048.
    for (const Case c : {Case{INT32_MAX, 1, 1024, 1}, Case{40, INT32_MAX, 40, 1024},
                         Case{INT32_MAX, INT32_MAX, 1024, 1024}, Case{INT32_MIN, INT32_MIN, 1, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.cellSize << "/" << c.padding);
        CDesignerGridWnd::State state;
        state.layout.cellSize = c.cellSize;
        state.layout.padding = c.padding;
        const CDesignerGridWnd::Geometry geometry = CDesignerGridWnd::GeometryOf(state.layout);
        EXPECT_EQ(geometry.cellSize, c.wantCell);
        EXPECT_EQ(geometry.padding, c.wantGap);
        EXPECT_EQ(geometry.Pitch(), c.wantCell + c.wantGap);
        // An item at column INT32_MAX with span INT32_MAX is selected, so its handles are drawn at
        // clamped coordinates.
        state.layout.items = {Placed(1, 0, 0, 2, 2), Placed(2, INT32_MAX, 3, INT32_MAX, 1)};
        state.selectedId = 2;
        state.size = SIZE{300, 200};
        Gdiplus::Bitmap bitmap(300, 200, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics graphics(&bitmap);
        CDesignerGridWnd::Draw(graphics, state);
        EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok);
    }
}

// ---------------------------------------------------------------- test dialog

class DesignerTestDialogTest : public WindowTest
{
protected:
    // Installing the driver in the constructor puts it in place before any dialog of the test is
    // created.
    DesignerTestDialogTest() { driver.Install(session.Backend()); }

    // Removes the per-test folder with everything the test wrote into it.
    ~DesignerTestDialogTest() override { std::filesystem::remove_all(folder); }

    // Padding defaults to 0 here, unlike the grid fixture's 2, so content sizes are plain
    // multiples of the cell size.
    std::wstring Write(const std::vector<DesignerItem>& items, int cellSize = 40, int padding = 0)
    {
        DesignerLayout layout;
        layout.pluginId = "test_page";
        layout.cellSize = cellSize;
        layout.padding = padding;
        layout.items = items;
        const std::filesystem::path path = folder / "layout.json";
        EXPECT_TRUE(layout.Save(path.wstring()));
        return path.wstring();
    }

    // Runs the dialog on `path` and reads it from inside the modal loop.
    void Run(const std::wstring& path, const std::function<void(CDesignerTestDlg&)>& read)
    {
        CDesignerTestDlg dialog(&owner);
        dialog.layoutPath = path;
        bool driven = false;
        driver.drive = [&](HWND)
        {
            driven = true;
            read(dialog);
            dialog.EndDialog(IDOK);
        };
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(driven);
    }

    static CRect ClientOf(const CWnd& window)
    {
        CRect client;
        window.GetClientRect(&client);
        return client;
    }

    // `inner`'s rectangle in `outer`'s client coordinates.
    static CRect RectIn(const CWnd& inner, const CWnd& outer)
    {
        CRect rect;
        inner.GetWindowRect(&rect);
        outer.ScreenToClient(&rect);
        return rect;
    }

    // The random seed and test name make the folder unique per test, so separate tests do not
    // share files. It is created at once, so Write can save into it.
    std::filesystem::path folder = []
    {
        const std::filesystem::path p =
            std::filesystem::temp_directory_path() /
            ("brvl_designer_test_" +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(p);
        return p;
    }();
    DialogDriver driver;
    RecordingWnd owner{"owner", log};

    void SetUp() override { ASSERT_TRUE(owner.CreateTopLevel(CRect(0, 0, 1200, 900))); }
};

TEST_F(DesignerTestDialogTest, SizesItsClientAroundTheContent)
{
    // 10 x 5 cells of 40 px without a gap: content 400 x 200.
    const std::wstring path = Write({Placed(1, 0, 0, 10, 5, 12)});
    Run(path,
        [&](CDesignerTestDlg& dialog)
        {
            // The client is the content plus 72 each way, the same 72 x 72 an empty layout gives
            // below. The viewport is inset 10 px and the content starts at dialog point (30, 30).
            EXPECT_EQ(ClientOf(dialog).Size(), CSize(472, 272));
            EXPECT_EQ(RectIn(dialog.viewport, dialog), CRect(10, 10, 462, 262));
            const CControlGridPanelWnd& panel = dialog.viewport.panel;
            EXPECT_EQ(CRect(panel.content).Size(), CSize(400, 200));
            CRect content(panel.content);
            content.OffsetRect(RectIn(panel, dialog).TopLeft());
            EXPECT_EQ(content.TopLeft(), CPoint(30, 30));
            EXPECT_EQ(dialog.viewport.GetDlgCtrlID(), 24833);
            EXPECT_EQ(dialog.viewport.background, COLORREF(0x100E0C));
            EXPECT_EQ(panel.packParams.mode, 0);
            SaveWindowPicture(dialog.GetSafeHwnd(), "designer_test_dialog.png");
        });
    Run(Write({}),
        [&](CDesignerTestDlg& dialog) { EXPECT_EQ(ClientOf(dialog).Size(), CSize(72, 72)); });
    // No message box was shown for either layout.
    EXPECT_TRUE(driver.boxTexts.empty());
}

TEST_F(DesignerTestDialogTest, ResizingKeepsTheInsetAndScrollsOnceSmaller)
{
    Run(Write({Placed(1, 0, 0, 10, 5, 12)}),
        [&](CDesignerTestDlg& dialog)
        {
            // AdjustWindowRectEx turns each wanted client size into the window size to set. The 15
            // x 12 case is smaller than the 20 px of insets.
            for (const CSize client : {CSize(800, 600), CSize(200, 150), CSize(15, 12)})
            {
                CRect window(CPoint(0, 0), client);
                ::AdjustWindowRectEx(&window, dialog.GetStyle(), FALSE, dialog.GetExStyle());
                dialog.SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(),
                                    SWP_NOMOVE | SWP_NOZORDER);
                const CRect now = ClientOf(dialog);
                const CRect viewport = RectIn(dialog.viewport, dialog);
                EXPECT_EQ(viewport.TopLeft(), CPoint(10, 10));
                // The viewport stays at (10, 10) and takes the client less 20, floored at 0, so a
                // 15 px client gives a zero-wide viewport.
                EXPECT_EQ(viewport.Width(), std::max(0, now.Width() - 20));
                EXPECT_EQ(viewport.Height(), std::max(0, now.Height() - 20));
                // The bar checks run only for clients at least 100 px wide, which leaves out the
                // 15 x 12 case.
                if (now.Width() >= 100)
                {
                    // The panel is the viewport less its 12-px bar strips.
                    const CGridOffsetBarWnd& bar = dialog.viewport.horizontalBar;
                    // 32 is the 20 px of insets plus the 12 px bar strip. An 800 px client gives
                    // 768, not below 400, so no scrolling. A 200 px client gives 168 and scrolls.
                    EXPECT_EQ(bar.viewExtent, now.Width() - 32);
                    EXPECT_EQ(bar.contentExtent > bar.viewExtent, now.Width() - 32 < 400)
                        << now.Width();
                    const CGridOffsetBarWnd& side = dialog.viewport.verticalBar;
                    EXPECT_EQ(side.contentExtent > side.viewExtent, now.Height() - 32 < 200)
                        << now.Height();
                }
            }
        });
}

TEST_F(DesignerTestDialogTest, TwoItemsOnOneCellBothShow)
{
    // The two items share cell (1, 1) and span 2 x 2.
    Run(Write({Placed(1, 1, 1, 2, 2), Placed(2, 1, 1, 2, 2)}),
        [&](CDesignerTestDlg& dialog)
        {
            const CControlGridPanelWnd& panel = dialog.viewport.panel;
            // Each item gets its own control with the same rect, and neither is hidden for the
            // overlap.
            ASSERT_EQ(panel.entries.size(), 2u);
            EXPECT_EQ(RectIn(*panel.entries[0].control, panel),
                      RectIn(*panel.entries[1].control, panel));
            EXPECT_TRUE(panel.entries[0].control->IsWindowVisible());
            EXPECT_TRUE(panel.entries[1].control->IsWindowVisible());
        });
}

TEST_F(DesignerTestDialogTest, ABadOrEmptyPathKeepsTheTemplatesSize)
{
    CRect templateClient;
    // An empty path loads nothing and shows no box, leaving the size from the dialog template.
    Run(L"", [&](CDesignerTestDlg& dialog) { templateClient = ClientOf(dialog); });
    EXPECT_TRUE(driver.boxTexts.empty());
    EXPECT_GT(templateClient.Width(), 435);
    EXPECT_GT(templateClient.Height(), 315);

    // One file holds invalid JSON and another is empty.
    std::ofstream(folder / "not.json") << "{ not json";
    std::ofstream(folder / "empty.json");
    // A missing file, a non-JSON file, an empty file and a folder each fail to load.
    const std::wstring paths[] = {(folder / "missing.json").wstring(),
                                  (folder / "not.json").wstring(),
                                  (folder / "empty.json").wstring(), folder.wstring()};
    for (const std::wstring& path : paths)
    {
        Run(path,
            [&](CDesignerTestDlg& dialog)
            {
                // Each failure keeps the template's client size and creates no controls.
                EXPECT_EQ(ClientOf(dialog), templateClient);
                EXPECT_TRUE(dialog.viewport.panel.entries.empty());
            });
    }
    // Each of the four failures shows exactly one box with this text.
    EXPECT_EQ(driver.boxTexts,
              std::vector<std::wstring>(std::size(paths), L"Failed to load designer test JSON."));
}

} // namespace
