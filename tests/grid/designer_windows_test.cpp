// The designer's colour well strip and kind palette, driven through injected
// input against a recording parent.

#include "grid/color_well_strip_wnd.h"
#include "grid/designer_palette_wnd.h"

#include "platform/win32/shell_folders.h"
#include "platform/win32/window_picture.h"
#include "tests/platform/test_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using brvl::backend::ModalAnswer;
using brvl::backend::ModalRequest;

struct Told
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Told&) const = default;
};

// Prints a Told in gtest failure messages, with message and lParam in hex and wParam in decimal;
// it switches the stream back to decimal at the end so later output is not left in hex.
std::ostream& operator<<(std::ostream& out, const Told& t)
{
    return out << std::hex << "{0x" << t.message << ", " << std::dec << t.wParam << ", 0x"
               << std::hex << t.lParam << std::dec << "}";
}

// What `window` heard of `messages`, in order.
std::vector<Told> HeardOf(const MessageLog& log, const std::string& window,
                          std::initializer_list<UINT> messages)
{
    // Keeps the log's order and its duplicates. An entry counts only if its window name matches
    // and its message is one of those given.
    std::vector<Told> told;
    for (const LoggedMessage& entry : log.entries)
    {
        if (entry.window == window &&
            std::find(messages.begin(), messages.end(), entry.message) != messages.end())
        {
            told.push_back({entry.message, entry.wParam, entry.lParam});
        }
    }
    return told;
}

void SaveDesignerPicture(const CWnd& window, const std::string& name)
{
    // A failed render is a non-fatal expectation, so the test goes on; the path is printed either
    // way so the picture can be found.
    const std::filesystem::path path = std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / name;
    EXPECT_TRUE(RenderWindowToPng(window.GetSafeHwnd(), path)) << path;
    std::cout << "picture: " << path.string() << "\n";
}

std::string ReadBytes(const std::filesystem::path& path)
{
    // Binary mode returns CRLF pairs byte for byte. A missing file or a directory gives an empty
    // string, because the failed stream makes both iterators equal.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode stops "\n" from being widened to CRLF, so a test controls the exact bytes the
    // strip reads.
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// ---------------------------------------------------------------- palette

class DesignerPaletteTest : public WindowTest
{
protected:
    // The palette fills a 200 by 600 client area inside a 400 by 700 top-level. The catalog is cut
    // to entryCount cards, 31 by default, and cards sit 100 pixels apart.
    void Open(POINT origin, size_t entryCount = 31)
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(origin, CSize(400, 700))));
        ASSERT_TRUE(palette.Create(CRect(10, 20, 210, 620), &parent));
        std::vector<ControlCatalogEntry> entries = BuildControlCatalog();
        // Taking the minimum means a shorter catalog is kept whole instead of being padded by
        // resize with default-constructed entries.
        entries.resize(std::min(entries.size(), entryCount));
        palette.SetEntries(entries);
        Settle();
    }

    void SetUp() override { Open(POINT{0, 0}); }

    // Turns palette client coordinates into screen coordinates, which the injected input works in.
    POINT At(int x, int y) const { return ScreenPoint(palette, x, y); }

    std::vector<Told> Heard() const
    {
        return HeardOf(log, "parent",
                       {WMU_PALETTE_SELECT, WMU_PALETTE_ADD, WMU_PALETTE_DRAG, WMU_PALETTE_DROP});
    }

    // The palette passes its own address as lParam with SELECT and ADD, so expected messages are
    // built from it.
    LPARAM Self() const { return reinterpret_cast<LPARAM>(&palette); }

    // The cast to WORD zero-extends each coordinate into its half of the LPARAM. For example, x =
    // -5 becomes 0xFFFB, and GET_X_LPARAM sign-extends it back to -5.
    static LPARAM Packed(POINT screen)
    {
        return MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    }

    // Clicks far enough apart in time that no two make a double-click.
    void Click(POINT screen)
    {
        // Two seconds between clicks keep any pair from counting as a double-click.
        session->AdvanceTime(2000);
        session->Click(screen);
    }

    // Members are destroyed in reverse order, so the palette child goes before its recording
    // parent.
    RecordingWnd parent{"parent", log};
    CDesignerPaletteWnd palette;
};

TEST_F(DesignerPaletteTest, CardsSitAHundredPixelsApartAndHitTheirCardOnly)
{
    EXPECT_EQ(palette.GetDlgCtrlID(), 20481);
    EXPECT_EQ(palette.GetStyle(), DWORD(0x56000000));
    // Card i spans y 100i+8 to 100i+92 and x 8 to 192. The icon is a 64-pixel square inset 10
    // within the card, and the title and text share the column from 94 to 182.
    const CDesignerPaletteWnd::EntryRects rects = palette.GetEntryRects(1);
    const RECT card{8, 108, 192, 192}, icon{18, 118, 82, 182}, title{94, 126, 182, 150},
        text{94, 154, 182, 174};
    EXPECT_TRUE(::EqualRect(&rects.card, &card));
    EXPECT_TRUE(::EqualRect(&rects.icon, &icon));
    EXPECT_TRUE(::EqualRect(&rects.title, &title));
    EXPECT_TRUE(::EqualRect(&rects.text, &text));
    struct Hit
    {
        POINT point;
        int index;
    };
    // Left and top edges are inside and right and bottom edges are outside. (8,108) and (191,191)
    // hit card 1, (192,150) and (100,192) miss it, the margins at (100,5) and (7,50) hit nothing,
    // and a negative y hits nothing.
    for (const Hit h :
         {Hit{{8, 108}, 1}, Hit{{191, 191}, 1}, Hit{{192, 150}, -1}, Hit{{100, 192}, -1},
          Hit{{100, 5}, -1}, Hit{{7, 50}, -1}, Hit{{100, 50}, 0}, Hit{{100, -50}, -1}})
    {
        EXPECT_EQ(palette.HitTest(h.point), h.index) << h.point.x << "," << h.point.y;
    }
}

TEST_F(DesignerPaletteTest, SetEntriesKeepsTheSelectionWithinTheCards)
{
    EXPECT_EQ(palette.GetSelectedEntry(), -1);
    // y 550 lies in card 5, which spans 508 to 592.
    Click(At(100, 550));
    EXPECT_EQ(palette.GetSelectedEntry(), 5);
    std::vector<ControlCatalogEntry> three = BuildControlCatalog();
    three.resize(3);
    // With only three cards the old selection 5 is out of range, and it falls back to the first
    // card, 0. With no cards it becomes -1.
    palette.SetEntries(three);
    EXPECT_EQ(palette.GetSelectedEntry(), 0);
    palette.SetEntries({});
    EXPECT_EQ(palette.GetSelectedEntry(), -1);
    log.Clear();
    Click(At(100, 50)); // no cards: nothing to hit, nothing told
    EXPECT_TRUE(Heard().empty());
}

TEST_F(DesignerPaletteTest, ClicksSelectOnceAndEndWithoutADrop)
{
    // Below the last card: nothing armed, nothing told.
    std::vector<ControlCatalogEntry> three = BuildControlCatalog();
    three.resize(3);
    palette.SetEntries(three);
    // y 350 is below the third card, which ends at 292, so the press arms no card.
    session->PressButton(At(100, 350));
    EXPECT_EQ(palette.GetPressedIndex(), -1);
    session->ReleaseButton(At(100, 350));
    EXPECT_TRUE(Heard().empty());

    Click(At(100, 150));
    // A plain click sends SELECT with the card's index, then a DRAG whose lParam of -1 marks a
    // gesture that ended without a drop.
    EXPECT_EQ(Heard(), (std::vector<Told>{{WMU_PALETTE_SELECT, 1, Self()},
                                          {WMU_PALETTE_DRAG, 1, LPARAM(-1)}}));
    log.Clear();
    // The selected card again: no SELECT, and the whole LPARAM is -1.
    Click(At(100, 150));
    EXPECT_EQ(Heard(), (std::vector<Told>{{WMU_PALETTE_DRAG, 1, LPARAM(-1)}}));
    EXPECT_EQ(palette.GetPressedIndex(), -1);
}

TEST_F(DesignerPaletteTest, ADoubleClickSelectsThenAdds)
{
    palette.SetEntries(BuildControlCatalog());
    // Without AdvanceTime the second click lands within the double-click time.
    session->Click(At(100, 250));
    session->Click(At(100, 250)); // the clock stands still: a double-click
    // The double-click sends SELECT again even though card 2 is already selected, then ADD, and no
    // DRAG follows it.
    EXPECT_EQ(Heard(), (std::vector<Told>{{WMU_PALETTE_SELECT, 2, Self()},
                                          {WMU_PALETTE_DRAG, 2, LPARAM(-1)},
                                          {WMU_PALETTE_SELECT, 2, Self()},
                                          {WMU_PALETTE_ADD, 2, Self()}}));
    EXPECT_EQ(palette.GetSelectedEntry(), 2);
}

// A drag starts at 4 pixels on either axis and carries screen points, also
// where the top-level sits at negative screen coordinates.
TEST_F(DesignerPaletteTest, DragStartsAtFourPixelsAndDropsAtTheScreenPoint)
{
    // The second origin places the top-level so that the client points used here map to negative
    // screen coordinates.
    for (const POINT origin : {POINT{0, 0}, POINT{-900, -650}})
    {
        // The child is destroyed before its parent, then both are rebuilt at the new origin.
        palette.DestroyWindow();
        parent.DestroyWindow();
        Open(origin);
        session->AdvanceTime(2000);
        session->PressButton(At(40, 40));
        log.Clear();
        // A 3-pixel move on both axes stays under the threshold, so nothing is told.
        session->MoveMouse(At(43, 43));
        EXPECT_TRUE(Heard().empty());
        // This point is 4 pixels off the press on y alone, which starts the drag. The first DRAG
        // carries this screen point.
        session->MoveMouse(At(40, 44));
        const POINT first = At(40, 44);
        session->MoveMouse(At(120, 300));
        const POINT second = At(120, 300);
        // The release point was never moved to, yet the DROP carries it, and no last DRAG comes
        // before the DROP.
        session->ReleaseButton(At(130, 310));
        const POINT drop = At(130, 310);
        EXPECT_EQ(Heard(), (std::vector<Told>{{WMU_PALETTE_DRAG, 0, Packed(first)},
                                              {WMU_PALETTE_DRAG, 0, Packed(second)},
                                              {WMU_PALETTE_DROP, 0, Packed(drop)}}));
        if (origin.x < 0)
        {
            ASSERT_LT(drop.x, 0);
            ASSERT_LT(drop.y, 0);
            const LPARAM packed = Heard().back().lParam;
            EXPECT_GT(packed, 0); // zero-extended, never -1
            // GET_X_LPARAM and GET_Y_LPARAM sign-extend each 16-bit half, so the negative screen
            // coordinates come back exactly.
            EXPECT_EQ(GET_X_LPARAM(packed), drop.x);
            EXPECT_EQ(GET_Y_LPARAM(packed), drop.y);
        }
        EXPECT_EQ(palette.GetPressedIndex(), -1);
    }
}

TEST_F(DesignerPaletteTest, ALostCaptureEndsTheGestureWithoutADrop)
{
    session->PressButton(At(40, 40));
    session->MoveMouse(At(40, 60));
    log.Clear();
    parent.SetCapture(); // a message box or another window takes the pointer
    // Losing capture in mid-drag sends a single DRAG with -1 and no DROP, and it disarms the
    // press.
    EXPECT_EQ(Heard(), (std::vector<Told>{{WMU_PALETTE_DRAG, 0, LPARAM(-1)}}));
    EXPECT_EQ(palette.GetPressedIndex(), -1);
    ::ReleaseCapture();
    log.Clear();
    // Once disarmed, the still-held button's moves and release tell the parent nothing.
    session->MoveMouse(At(40, 90));
    session->ReleaseButton(At(40, 90));
    EXPECT_TRUE(Heard().empty());

    // Lost before any drag: disarmed, nothing told.
    session->AdvanceTime(2000);
    session->PressButton(At(40, 140));
    log.Clear();
    parent.SetCapture();
    EXPECT_EQ(palette.GetPressedIndex(), -1);
    ::ReleaseCapture();
    session->MoveMouse(At(40, 190));
    session->ReleaseButton(At(40, 190));
    EXPECT_TRUE(Heard().empty());
}

TEST_F(DesignerPaletteTest, TheWheelScrollsThirtyTwoPixelsWithinTheContent)
{
    // One hundred notches down saturate at the largest offset: 31 cards of 100 pixels, minus the
    // 600-pixel view, gives 2500.
    for (int i = 0; i < 100; ++i)
    {
        session->Wheel(At(100, 100), -120);
    }
    EXPECT_EQ(palette.GetScrollOffset(), 31 * 100 - 600);
    session->Wheel(At(100, 100), 120);
    EXPECT_EQ(palette.GetScrollOffset(), 2500 - 32);
    // Scrolled, the point hits the card under it in the content.
    EXPECT_EQ(palette.HitTest(POINT{100, 600 - 1 - 8}), 30);
    for (int i = 0; i < 100; ++i)
    {
        session->Wheel(At(100, 100), 120);
    }
    EXPECT_EQ(palette.GetScrollOffset(), 0);
    session->Wheel(At(100, 100), 0); // below 1: down
    EXPECT_EQ(palette.GetScrollOffset(), 32);

    std::vector<ControlCatalogEntry> few = BuildControlCatalog();
    few.resize(4);
    // Four cards make 400 pixels of content, less than the 600-pixel view, so the offset stays
    // clamped at 0 in both directions.
    palette.SetEntries(few);
    session->Wheel(At(100, 100), 120);
    session->Wheel(At(100, 100), -120);
    EXPECT_EQ(palette.GetScrollOffset(), 0);
}

TEST_F(DesignerPaletteTest, SurvivesAParentThatDestroysItOnSelect)
{
    // The parent destroys the palette inside its SELECT handler. The palette must then send
    // nothing more on its own behalf.
    parent.On(WMU_PALETTE_SELECT,
              [this](WPARAM, LPARAM) -> std::optional<LRESULT>
              {
                  palette.DestroyWindow();
                  return 0;
              });
    session->PressButton(At(100, 50));
    session->ReleaseButton(At(100, 50));
    EXPECT_FALSE(::IsWindow(palette.GetSafeHwnd()));
    // Only the SELECT arrives; the DRAG that a click otherwise ends with never comes.
    EXPECT_EQ(Heard().size(), 1u);
}

TEST_F(DesignerPaletteTest, PaintsCardsWithIconsNamesAndSpans)
{
    // Card 1 is selected, and the view is scrolled one notch, 32 pixels, so the probes below
    // subtract 32.
    Click(At(100, 150));
    session->Wheel(At(100, 100), -120);
    SaveDesignerPicture(parent, "designer_palette.png");
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(palette.GetSafeHwnd(), picture));
    EXPECT_EQ(picture.ColorAt(2, 2), 0x100E0Cu); // the palette's background
    // Card 1 (selected) is tinted toward the accent, card 2 is not.
    const COLORREF selected = picture.ColorAt(150, 100 - 32 + 85);
    const COLORREF plain = picture.ColorAt(150, 200 - 32 + 85);
    EXPECT_GT(GetRValue(selected), GetRValue(plain));
    EXPECT_GT(GetBValue(selected), GetBValue(plain) + 5);
    // Static: drawing the same state twice gives the same picture.
    WindowPicture again;
    // The palette is invalidated without erasing and then composed again; an identical pixel
    // buffer shows that painting depends only on state.
    palette.Invalidate(FALSE);
    ASSERT_TRUE(ComposeWindowPicture(palette.GetSafeHwnd(), again));
    EXPECT_EQ(picture.pixels, again.pixels);
}

TEST(DesignerPaletteDraw, PaintsAtAnySize)
{
    brvl::backend::HeadlessSession session;
    // Draw is static and takes a State, so odd sizes can be drawn with no window. The test checks
    // only that GDI+ reports no error, including for a 1 by 1 target scrolled by 150.
    CDesignerPaletteWnd::State state;
    state.entries = BuildControlCatalog();
    state.selectedEntry = 3;
    for (const SIZE size : {SIZE{1, 1}, SIZE{20, 20}, SIZE{80, 3000}})
    {
        state.size = size;
        state.scrollOffset = 150;
        Gdiplus::Bitmap bitmap(size.cx, size.cy, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics graphics(&bitmap);
        CDesignerPaletteWnd::Draw(graphics, state);
        EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok);
    }
}

// ------------------------------------------------------------ colour strip

class ColorWellStripTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // The random seed and the test name make the folder unique per test. Removing it first
        // clears anything a crashed run left behind.
        folder =
            std::filesystem::temp_directory_path() /
            ("brvl_wells_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Points the strip's colour file at the temporary folder, as the path check in the first
        // strip test confirms.
        brvl::win32::SetModuleFolderForTests(folder);
        ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 700, 100)));
    }

    void TearDown() override
    {
        strip.DestroyWindow();
        // The strip is destroyed before the module folder is reset and the folder deleted.
        brvl::win32::SetModuleFolderForTests({});
        std::filesystem::remove_all(folder);
    }

    void CreateStrip(int width = 600)
    {
        // The strip is 30 pixels high, which is the height the well geometry below assumes.
        ASSERT_TRUE(strip.Create(CRect(10, 10, 10 + width, 40), &parent));
        Settle();
    }

    std::filesystem::path File() const { return folder / "designer_colors.txt"; }

    POINT At(int x, int y) const { return ScreenPoint(strip, x, y); }

    std::vector<Told> Picked() const { return HeardOf(log, "parent", {WMU_COLOR_WELL_PICKED}); }

    std::filesystem::path folder;
    RecordingWnd parent{"parent", log};
    CColorWellStripWnd strip;
};

// The seven built-in colours in BuiltInColors order, each as six uppercase hex digits and CRLF,
// which is how the strip saves them.
const std::string kBuiltInLines =
    "5284E5\r\nEBA76E\r\nB1C972\r\n5CC4E8\r\n7E6ED4\r\nDE8FAB\r\nD2D2D2\r\n";

TEST_F(ColorWellStripTest, WritesNothingUntilANewColourThenEveryLineInCrLf)
{
    CreateStrip();
    EXPECT_EQ(strip.GetDlgCtrlID(), 20483);
    EXPECT_EQ(strip.GetStyle(), DWORD(0x54000100));
    EXPECT_EQ(std::filesystem::path(strip.GetColorsFilePath()), File());
    EXPECT_EQ(strip.GetColors(), CColorWellStripWnd::BuiltInColors());
    EXPECT_FALSE(std::filesystem::exists(File()));
    // Adding a colour that is already in the list writes nothing.
    strip.AddColor(0x5284E5);
    EXPECT_FALSE(std::filesystem::exists(File()));
    // The first new colour writes the whole list, built-ins first.
    strip.AddColor(0x0A0B0C);
    EXPECT_EQ(ReadBytes(File()), kBuiltInLines + "0A0B0C\r\n");
    EXPECT_EQ(strip.GetCurrentColor(), 0x5284E5u); // adding selects nothing
    EXPECT_TRUE(Picked().empty());
}

TEST_F(ColorWellStripTest, ReadsHexLinesAndSkipsTheRest)
{
    // Lowercase hex and leading spaces are accepted, and a duplicate of a built-in is dropped.
    // Non-hex lines and empty lines are skipped, and a 0x prefix is allowed. A line keeps its
    // leading hex digits, so "12zz" gives 0x12, and the 32-bit value FF5284E5 is kept whole
    // because it differs from the built-in.
    WriteBytes(File(), "a0b0c0\n  5284E5\nzz\r\n0x1F\n\n12zz\nFF5284E5\r\n");
    CreateStrip();
    std::vector<COLORREF> expected = CColorWellStripWnd::BuiltInColors();
    expected.insert(expected.end(), {0xA0B0C0, 0x1F, 0x12, 0xFF5284E5});
    EXPECT_EQ(strip.GetColors(), expected);
    // Loading saves nothing; the next save writes the wide value's low 24 bits.
    EXPECT_EQ(ReadBytes(File()), "a0b0c0\n  5284E5\nzz\r\n0x1F\n\n12zz\nFF5284E5\r\n");
    strip.AddColor(0x333333);
    EXPECT_EQ(ReadBytes(File()),
              kBuiltInLines + "A0B0C0\r\n00001F\r\n000012\r\n5284E5\r\n333333\r\n");
    // Tabs and an uppercase 0X prefix are accepted. Twelve F's saturate to 0xFFFFFFFF, a bare
    // prefix gives 0, and "-" is skipped.
    EXPECT_EQ(CColorWellStripWnd::ParseColorLines("  \t0XaB\nFFFFFFFFFFFF\n0x\n-\n"),
              (std::vector<COLORREF>{0xAB, 0xFFFFFFFF, 0}));
}

TEST_F(ColorWellStripTest, ClickingAWellPicksItsColourAndTheGapNothing)
{
    CreateStrip();
    // Wells start at x 2 and step by 30. For height 30 each well is a 26-pixel square. The add
    // well takes the index after the last colour: 7 gives 212.
    const auto left = [](int i) { return CColorWellStripWnd::WellRect(i, 30).left; };
    EXPECT_EQ(left(0), 2);
    EXPECT_EQ(left(1), 32);
    EXPECT_EQ(left(2), 62);
    EXPECT_EQ(left(7), 212); // the add well after seven colours
    const RECT first = CColorWellStripWnd::WellRect(0, 30);
    const RECT expected{2, 2, 28, 28};
    EXPECT_TRUE(::EqualRect(&first, &expected));
    // At height 3 the well is still 4 pixels wide, from 2 to 6.
    EXPECT_EQ(CColorWellStripWnd::WellRect(0, 3).right, 6); // never below 4 px

    const auto click = [this](POINT screen)
    {
        session->AdvanceTime(2000);
        session->Click(screen);
    };
    // x 30 falls in the gap from 28 to 32, and y 1 is above the wells' top edge at 2.
    click(At(30, 15)); // between wells 0 and 1
    click(At(45, 1));  // above well 1
    EXPECT_TRUE(Picked().empty());
    click(At(45, 15));
    // wParam carries the picked colour, here the second built-in, and lParam carries the strip's
    // address.
    EXPECT_EQ(Picked(), (std::vector<Told>{
                            {WMU_COLOR_WELL_PICKED, 0xEBA76E, reinterpret_cast<LPARAM>(&strip)}}));
    EXPECT_EQ(strip.GetCurrentColor(), 0xEBA76Eu);
    // Clicking a colour well opens no dialog and saves no file.
    EXPECT_TRUE(session->ModalLog().empty());
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(ColorWellStripTest, TheAddWellAsksTheColourDialog)
{
    CreateStrip();
    // x 220 lies inside the add well, which spans 212 to 238.
    const POINT addWell = At(220, 15);
    // Cancelled: nothing happens.
    session->Click(addWell);
    ASSERT_EQ(session->ModalLog().size(), 1u);
    // The dialog starts from the current colour, initially the first built-in.
    EXPECT_EQ(session->ModalLog()[0].request.initialColor, 0x5284E5u);
    EXPECT_TRUE(Picked().empty());
    EXPECT_FALSE(std::filesystem::exists(File()));

    // A known colour: picked, and the file rewritten with the list unchanged.
    session->SetResponder([](const ModalRequest&) { return ModalAnswer::With(0xEBA76E); });
    session->AdvanceTime(2000);
    session->Click(addWell);
    EXPECT_EQ(Picked(), (std::vector<Told>{
                            {WMU_COLOR_WELL_PICKED, 0xEBA76E, reinterpret_cast<LPARAM>(&strip)}}));
    EXPECT_EQ(strip.GetColors(), CColorWellStripWnd::BuiltInColors());
    EXPECT_EQ(ReadBytes(File()), kBuiltInLines);
    EXPECT_EQ(strip.GetCurrentColor(), 0xEBA76Eu);

    // A new colour joins the list, becomes current and is told.
    log.Clear();
    session->SetResponder([](const ModalRequest&) { return ModalAnswer::With(0x102030); });
    session->AdvanceTime(2000);
    session->Click(addWell);
    // The dialog now starts from the colour chosen in the previous step.
    EXPECT_EQ(session->ModalLog().back().request.initialColor, 0xEBA76Eu);
    EXPECT_EQ(strip.GetColors().back(), 0x102030u);
    EXPECT_EQ(strip.GetCurrentColor(), 0x102030u);
    EXPECT_EQ(ReadBytes(File()), kBuiltInLines + "102030\r\n");
    EXPECT_EQ(Picked().size(), 1u);
    EXPECT_EQ(Picked()[0].wParam, 0x102030u);
}

TEST_F(ColorWellStripTest, OddColourFilesChangeNothingOrAddWhatTheyHold)
{
    // A directory where the file should be: read as nothing, written never.
    std::filesystem::create_directories(File());
    CreateStrip();
    EXPECT_EQ(strip.GetColors(), CColorWellStripWnd::BuiltInColors());
    // The colour still joins the list in memory, making eight, while the directory stays as it
    // was.
    strip.AddColor(0x010203);
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    EXPECT_EQ(strip.GetColors().size(), 8u);
    strip.DestroyWindow();
    std::filesystem::remove_all(File());

    // Junk, a very long line and hundreds of colours.
    std::string bytes = std::string(1 << 20, 'q') + "\n" + std::string(200000, '7') + "\n";
    for (int i = 0; i < 400; ++i)
    {
        char line[16];
        std::snprintf(line, sizeof line, "%06X\n", 0x100000 + i);
        bytes += line;
    }
    WriteBytes(File(), bytes);
    // This strip is not the fixture's strip, so TearDown does not destroy it; it is destroyed by
    // hand below.
    CColorWellStripWnd many;
    ASSERT_TRUE(many.Create(CRect(0, 0, 600, 30), &parent));
    EXPECT_EQ(many.GetColors().size(), 7u + 1u + 400u); // the long line saturates to one value
    // A colour deep in the list is made current, so the saved picture shows the outline among
    // hundreds of wells.
    many.SetCurrentColor(0x100005);
    SaveDesignerPicture(parent, "color_well_strip_many.png");
    many.DestroyWindow();
}

TEST_F(ColorWellStripTest, PaintsWellsTheCurrentOutlineAndThePlus)
{
    CreateStrip(300);
    strip.SetCurrentColor(0xEBA76E);
    SaveDesignerPicture(parent, "color_well_strip.png");
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(strip.GetSafeHwnd(), picture));
    // With the strip 300 wide, each probe sits at a well's centre, in the gap, or in the add
    // well's corner away from its plus sign.
    EXPECT_EQ(picture.ColorAt(15, 15), 0x5284E5u); // well 0's colour
    EXPECT_EQ(picture.ColorAt(45, 15), 0xEBA76Eu); // well 1
    EXPECT_EQ(picture.ColorAt(30, 15), 0x100E0Cu); // the gap
    EXPECT_EQ(picture.ColorAt(215, 6), 0x1C1714u); // the add well's fill
    // The current well's outline is light, the others' faint.
    EXPECT_GT(GetRValue(picture.ColorAt(32, 15)), 0x6E + 80); // well 1, current
    EXPECT_LT(GetRValue(picture.ColorAt(62, 15)), 0x72 + 50); // well 2
    // The plus sign is lit at the add well's centre.
    EXPECT_GT(GetRValue(picture.ColorAt(225, 15)), 0x80);

    // A copy of the live state is drawn at degenerate and very wide sizes. The test checks only
    // that GDI+ reports no error.
    CColorWellStripWnd::State state = strip.GetState();
    for (const SIZE size : {SIZE{1, 1}, SIZE{5, 3}, SIZE{4000, 30}})
    {
        state.size = size;
        Gdiplus::Bitmap bitmap(size.cx, size.cy, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics graphics(&bitmap);
        CColorWellStripWnd::Draw(graphics, state);
        EXPECT_EQ(graphics.GetLastStatus(), Gdiplus::Ok);
    }
}

} // namespace
