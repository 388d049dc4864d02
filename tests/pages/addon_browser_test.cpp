// The add-on browser: layout and card colours as pure functions, then the
// browser under injected input with a recording parent, then its pictures.

#include "pages/addon_browser_wnd.h"

#include "controls/base/painting_helpers.h"
#include "platform/win32/backend_bridge.h"
#include "platform/win32/window_picture.h"
#include "registry/addon_registry.h"
#include "tests/controls/control_test_kit.h"
#include "tests/pages/page_test_kit.h"
#include "tests/platform/test_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The first `count` registered add-ons as cards, every third one used.
std::vector<AddonCard> RegisteredCards(size_t count)
{
    std::vector<AddonCard> cards;
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        if (cards.size() == count)
        {
            break;
        }
        // cards.size() is the new card's index before the push, so of twelve cards 2, 5, 8 and 11
        // come out used. The fixture's tests rely on card 2 being used and cards 1 and 3 not.
        cards.push_back(
            {descriptor.id, descriptor.displayName, descriptor.description, cards.size() % 3 == 2});
    }
    // The loop stops at `count` or when the registry runs out, so fewer cards come back if fewer
    // are registered.
    return cards;
}

} // namespace

// Pins the pick message's number at compile time, so renumbering it fails the build here instead
// of going unseen by the parent's handler.
static_assert(WMU_ADDON_PICKED == 0x8112);

TEST(AddonBrowserLayout, ColumnsRowsAndContentFollowTheWidth)
{
    struct Case
    {
        int width, columns;
    };
    // Cards are 300 wide with 10 between columns and 16 of padding, and the thresholds fit that
    // plus a 12-px bar strip. Two columns need 16 + 300 + 10 + 300 + 16 + 12 = 654, and three need
    // 964. Widths of 0 and 20 still give one column rather than none.
    for (const Case c :
         {Case{653, 1}, Case{654, 2}, Case{963, 2}, Case{964, 3}, Case{0, 1}, Case{20, 1}})
    {
        EXPECT_EQ(ComputeAddonBrowserLayout(c.width, 400, 5, 0).columns, c.columns) << c.width;
    }
    const AddonBrowserLayout five = ComputeAddonBrowserLayout(700, 400, 5, 0);
    // Five cards in two columns make three rows: 16 + 3 × 100 + 2 × 8 + 16 = 348.
    EXPECT_EQ(five.contentHeight, 348);
    ASSERT_EQ(five.rows.size(), 5u);
    EXPECT_EQ(Show(five.rows[0].rect), Show({16, 16, 316, 116}));
    // Card 3 sits in column 1 of the second row: x 16 + 300 + 10 = 326, y 16 + 100 + 8 = 124.
    // Cards fill each row left to right, and card 4 starts the third row back in column 0.
    EXPECT_EQ(Show(five.rows[3].rect), Show({326, 124, 626, 224}));
    EXPECT_EQ(five.rows[4].index, 4);
    EXPECT_EQ(five.rows[4].column, 0);
    // 348 fits in a 400-high client, so there is no thumb. An empty list has no content at all.
    EXPECT_TRUE(::IsRectEmpty(&five.thumbRect));
    EXPECT_EQ(ComputeAddonBrowserLayout(700, 400, 0, 0).contentHeight, 0);

    // Taller than the client: the bar of the card lists, and the offset moves the cards.
    const AddonBrowserLayout scrolled = ComputeAddonBrowserLayout(700, 300, 5, 48);
    // 348 of content in a 300-high client gives a largest offset of 348 − 300 = 48. The track is a
    // 6-px bar inset 16 from the top and bottom.
    EXPECT_EQ(Show(scrolled.trackRect), Show({691, 16, 697, 284}));
    EXPECT_FALSE(::IsRectEmpty(&scrolled.thumbRect));
    // Cards are placed at their content position minus the offset: 16 − 48 = −32.
    EXPECT_EQ(scrolled.rows[0].rect.top, -32);
}

TEST(AddonBrowserLook, CardColoursForTheDefaultAccent)
{
    struct Case
    {
        bool used, hovered;
        Gdiplus::ARGB top, bottom, outline;
        COLORREF glyph;
    };
    const Gdiplus::ARGB outlineRgb = 0x0067A9DA; // 0.82 c + 37.8 of 0xDCA050
    // Plain cards outline at alpha 88 and hovered ones at 134. A used card drops to 50, ignores
    // hover entirely, and draws its glyph in a fixed colour instead of the accent.
    for (const Case c :
         {Case{false, false, 0xFF284257, 0xFF142533, (88u << 24) | outlineRgb, 0xDCA050},
          Case{false, true, 0xFF41586B, 0xFF22323F, (134u << 24) | outlineRgb, 0xDCA050},
          Case{true, false, 0xFF1D2A34, 0xFF131B22, (50u << 24) | outlineRgb, RGB(108, 140, 164)},
          Case{true, true, 0xFF1D2A34, 0xFF131B22, (50u << 24) | outlineRgb, RGB(108, 140, 164)}})
    {
        SCOPED_TRACE(::testing::Message() << "used " << c.used << ", hovered " << c.hovered);
        const AddonCardLook look = AddonCardLookFor(0xDCA050, c.used, c.hovered);
        EXPECT_EQ(look.top, c.top);
        EXPECT_EQ(look.bottom, c.bottom);
        EXPECT_EQ(look.outline, c.outline);
        EXPECT_EQ(look.glyph, c.glyph);
    }
    // Channels of 255 stay in range.
    const AddonCardLook white = AddonCardLookFor(0xFFFFFF, false, true);
    // With every accent channel at 255 the lightened top comes out at 0x70, 0x71 and 0x73, well
    // inside a byte.
    EXPECT_EQ(white.top, Gdiplus::ARGB(0xFF707173));
}

namespace
{

// The browser is a 700 × 400 child of a recording top-level parent. The parent's pick handler
// records each picked index and then runs onPick, so a test can act on the browser from inside the
// notification.
class AddonBrowserTest : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(40, 40, 840, 540)));
        parent.On(WMU_ADDON_PICKED,
                  [this](WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT>
                  {
                      EXPECT_EQ(wParam, 0u);
                      // The index is copied out of the AddonPick before onPick runs, because
                      // onPick may clear or destroy the browser that sent it.
                      picks.push_back(reinterpret_cast<const AddonPick*>(lParam)->index);
                      if (onPick)
                      {
                          onPick();
                      }
                      return 0;
                  });
        ASSERT_TRUE(browser.Create(&parent, CRect(0, 0, 700, 400)));
        EXPECT_EQ(browser.GetDlgCtrlID(), 8834);
        // Twelve cards at width 700 make two columns of six rows. That is 672 of content against a
        // 400-high client, so every test starts with a live scroll bar.
        browser.SetCards(RegisteredCards(12));
        browser.UpdateWindow();
        Settle();
    }

    // Returns the screen point at the centre of the card's current row rectangle. Rows already
    // include the scroll offset, so the point follows scrolling. An unknown index fails the test
    // and yields (0, 0).
    POINT Card(int index) const
    {
        for (const CardHitRect& row : browser.rows)
        {
            if (row.index == index)
            {
                return ScreenPoint(browser, (row.rect.left + row.rect.right) / 2,
                                   (row.rect.top + row.rect.bottom) / 2);
            }
        }
        ADD_FAILURE() << "no card " << index;
        return {};
    }
    POINT At(int x, int y) const { return ScreenPoint(browser, x, y); }

    RecordingWnd parent{"parent", log};
    CAddonBrowserWnd browser;
    std::vector<int> picks;
    std::function<void()> onPick;
};

} // namespace

TEST_F(AddonBrowserTest, APressPicksAtOnceAndAgain)
{
    // Six rows of 100 with 8 between, plus 16 above and below: 16 + 600 + 40 + 16 = 672.
    EXPECT_EQ(browser.contentHeight, 6 * 108 + 24);
    // The pick fires on the press, not the release, and no capture is taken. The following release
    // and click are therefore plain, and the click picks card 3 a second time.
    session->PressButton(Card(3));
    EXPECT_EQ(picks, (std::vector<int>{3})) << "before any release";
    EXPECT_EQ(session->PointerGrab(), nullptr) << "no capture for a card";
    session->ReleaseButton(Card(3));
    session->Click(Card(3));
    EXPECT_EQ(picks, (std::vector<int>{3, 3}));
    EXPECT_NE(::GetFocus(), browser.GetSafeHwnd()) << "the browser takes no focus";

    // A used card keeps the arrow and sends nothing.
    ASSERT_TRUE(browser.cards[2].used);
    // Card 2 is used: hover still tracks it, but the cursor stays the arrow. An unused card shows
    // the hand.
    session->MoveMouse(Card(2));
    EXPECT_EQ(browser.hoverIndex, 2);
    EXPECT_EQ(brvl::win32::StandardCursorId(session->ShownCursor()), IDC_ARROW_ID);
    session->Click(Card(2));
    EXPECT_EQ(picks.size(), 2u);
    session->MoveMouse(Card(1));
    EXPECT_EQ(brvl::win32::StandardCursorId(session->ShownCursor()), IDC_HAND_ID);
    // (5, 5) lies in the 16-px padding above and left of the first card.
    session->Click(At(5, 5));
    EXPECT_EQ(picks.size(), 2u) << "between cards";
}

TEST_F(AddonBrowserTest, TheWheelAndTheThumbScrollAndACaptureLossEndsADrag)
{
    // Each notch of 120 scrolls one row pitch of 108. The third notch would reach 324 but is
    // clamped to 672 − 400 = 272, and one notch back gives 164.
    session->Wheel(At(300, 200), -120);
    EXPECT_EQ(browser.scrollOffset, 108);
    session->Wheel(At(300, 200), -120);
    session->Wheel(At(300, 200), -120);
    EXPECT_EQ(browser.scrollOffset, 272);
    session->Wheel(At(300, 200), 120);
    EXPECT_EQ(browser.scrollOffset, 164);

    browser.UpdateWindow();
    const int thumbMiddle = (browser.thumbRect.top + browser.thumbRect.bottom) / 2;
    // x 694 lies on the track, which runs from 691 to 697. Pressing on the thumb starts a drag
    // instead of picking.
    session->PressButton(At(694, thumbMiddle));
    ASSERT_TRUE(browser.draggingThumb);
    EXPECT_TRUE(picks.empty());
    session->MoveMouse(At(694, thumbMiddle + 30));
    const int dragged = browser.scrollOffset;
    EXPECT_GT(dragged, 164);
    // Taking capture away from the browser must end the drag. A later move then leaves the offset
    // where the drag left it.
    parent.SetCapture();
    EXPECT_FALSE(browser.draggingThumb);
    ::ReleaseCapture();
    session->MoveMouse(At(694, thumbMiddle + 90));
    EXPECT_EQ(browser.scrollOffset, dragged);

    // The hover of the bar goes once the content fits.
    session->MoveMouse(At(694, 100));
    EXPECT_TRUE(browser.barHover);
    // Two cards fit in one row, so SetCards drops the bar. With it go the bar hover, the offset
    // and the card hover.
    browser.SetCards(RegisteredCards(2));
    EXPECT_FALSE(browser.barHover);
    EXPECT_EQ(browser.scrollOffset, 0);
    EXPECT_EQ(browser.hoverIndex, -1);
}

// Widening adds a column and shortens the content: the offset must follow the
// new content, or the first cards stay out of reach above the top.
TEST_F(AddonBrowserTest, WideningClampsTheOffsetToTheNewContent)
{
    for (int i = 0; i < 3; ++i)
    {
        session->Wheel(At(300, 200), -120);
    }
    // Three notches reach the clamped bottom of the two-column layout.
    ASSERT_EQ(browser.scrollOffset, 272) << "the bottom of two columns";

    // At 1000 wide three columns fit, since the threshold is 964, leaving four rows: 4 × 108 + 24
    // = 456. The resize must therefore clamp the offset from 272 to 456 − 400 = 56.
    browser.SetWindowPos(nullptr, 0, 0, 1000, 400, SWP_NOZORDER | SWP_NOMOVE);
    PumpPendingMessages();
    EXPECT_EQ(browser.contentHeight, 4 * 108 + 24) << "three columns";
    EXPECT_EQ(browser.scrollOffset, browser.contentHeight - 400);
    ASSERT_FALSE(browser.rows.empty());
    EXPECT_EQ(browser.rows[0].rect.top, 16 - browser.scrollOffset)
        << "the cards are laid out at the clamped offset";

    // At 600 high the 456 of content fits outright.
    browser.SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOZORDER | SWP_NOMOVE);
    PumpPendingMessages();
    EXPECT_EQ(browser.scrollOffset, 0) << "everything fits";
    EXPECT_EQ(browser.rows[0].rect.top, 16);
}

TEST_F(AddonBrowserTest, SetCardsDuringADragAndParentsThatReplaceOrHide)
{
    // With the offset at 0 the thumb sits at the top of the track, so a press at (694, 30) lands
    // on it and starts a drag.
    session->PressButton(At(694, 30));
    ASSERT_TRUE(browser.draggingThumb);
    // Clearing the cards mid-drag leaves nothing to scroll. The move keeps offset 0, and the
    // release still ends the drag and frees the pointer.
    browser.SetCards({});
    session->MoveMouse(At(694, 300));
    EXPECT_EQ(browser.scrollOffset, 0);
    session->ReleaseButton(At(694, 300));
    EXPECT_FALSE(browser.draggingThumb);
    EXPECT_EQ(session->PointerGrab(), nullptr);

    browser.SetCards(RegisteredCards(12));
    browser.UpdateWindow();
    int round = 0;
    // Each pick changes the browser from inside the parent's handler: the first clears the cards,
    // the second hides the window, and the third destroys it. Each time the browser's own handler
    // must cope after the send returns.
    onPick = [this, &round]
    {
        ++round;
        if (round == 1)
        {
            browser.SetCards({});
        }
        else if (round == 2)
        {
            browser.ShowWindow(SW_HIDE);
        }
        else
        {
            browser.DestroyWindow();
        }
    };
    session->Click(Card(0));
    EXPECT_TRUE(browser.cards.empty());
    browser.SetCards(RegisteredCards(12));
    browser.UpdateWindow();
    // (100, 60) lies inside card 0's rectangle, 16 to 316 by 16 to 116. Sent straight to the
    // window, the press needs no real pointer. This second pick hides the browser, which is shown
    // again before the third press destroys it.
    browser.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 60));
    browser.ShowWindow(SW_SHOW);
    browser.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 60));
    EXPECT_EQ(picks, (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(::IsWindow(browser.GetSafeHwnd()));
    Settle();

    // Without a parent nothing is sent.
    CAddonBrowserWnd orphan;
    // A top-level popup with no parent: the press on a card is still handled, but no pick reaches
    // the recording parent.
    ASSERT_TRUE(orphan.CreateEx(0, AfxRegisterWndClass(0), L"orphan", WS_POPUP,
                                CRect(0, 0, 700, 400), nullptr, 0));
    orphan.SetCards(RegisteredCards(3));
    orphan.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 60));
    EXPECT_EQ(picks.size(), 3u);
    orphan.DestroyWindow();
}

TEST_F(AddonBrowserTest, SettersRepaintOnlyOnAChangeAndBadInputPaints)
{
    // GetUpdateRect reports whether any invalid region is pending, that is, whether a setter asked
    // for a repaint.
    const auto dirty = [this] { return ::GetUpdateRect(browser.GetSafeHwnd(), nullptr, FALSE); };
    ASSERT_FALSE(dirty());
    // Both values are the ones already in use, so setting them invalidates nothing, while a new
    // accent does.
    browser.SetAccentColor(0xDCA050);
    browser.SetBackgroundColor(0x100E0C);
    EXPECT_FALSE(dirty());
    browser.SetAccentColor(0x5E64D2);
    EXPECT_TRUE(dirty());

    // The cards carry empty, 300-character and bad-byte text, plus one id unknown to the registry.
    std::vector<AddonCard> odd = {
        {"", "", "", false},
        {"nothing_known", std::string(300, 'W'), std::string(300, 'd'), true},
        {"air_shelf", "\xC3\x28 bad \xFF\xFE", "\xE2\x82 cut", false}};
    browser.SetCards(odd);
    // Each size, down to 0 × 0 and 1 × 1, is laid out, painted, clicked near its right edge where
    // the bar would be, wheeled and composed. None may fail to compose.
    for (const CSize size :
         {CSize(12, 400), CSize(20, 31), CSize(700, 31), CSize(1, 1), CSize(0, 0), CSize(700, 400)})
    {
        SCOPED_TRACE(::testing::Message() << size.cx << " x " << size.cy);
        browser.MoveWindow(0, 0, size.cx, size.cy);
        browser.UpdateWindow();
        session->Click(At(size.cx - 3, size.cy / 2));
        session->Wheel(At(size.cx / 2, size.cy / 2), -120);
        WindowPicture picture;
        EXPECT_TRUE(ComposeWindowPicture(parent.GetSafeHwnd(), picture));
    }
    ExpectDrawLeavesGraphicsUsable<CAddonBrowserWnd>(browser.GetState());
}

TEST_F(AddonBrowserTest, PicturesShowUsedAndHoveredCardsAndLeaveTheBarStripClear)
{
    // At 700 × 300 with twelve cards, one notch scrolls to 108, and card 3 is then hovered.
    browser.MoveWindow(0, 0, 700, 300);
    session->Wheel(At(300, 150), -120);
    browser.UpdateWindow();
    session->MoveMouse(Card(3));
    browser.UpdateWindow();
    ASSERT_EQ(browser.hoverIndex, 3);
    ASSERT_EQ(browser.scrollOffset, 108);
    ASSERT_TRUE(RenderWindowToPng(browser.GetSafeHwnd(), ControlPicturePath("addon_browser")));

    // The static Draw, given GetState, must reproduce the window's own painting pixel for pixel.
    Gdiplus::Bitmap drawn(700, 300);
    {
        Gdiplus::Graphics graphics(&drawn);
        PrepareControlGraphics(graphics);
        CAddonBrowserWnd::Draw(graphics, browser.GetState());
    }
    EXPECT_EQ(PixelsDifferingFromWindow(browser.GetSafeHwnd(), drawn), 0);

    // Card 0 now spans y 16 − 108 = −92 to 8, so (200, 2) falls inside it and must differ from the
    // background colour.
    WindowPicture picture;
    ASSERT_TRUE(ComposeWindowPicture(browser.GetSafeHwnd(), picture));
    // The card scrolled partly above the top is drawn where it shows.
    EXPECT_NE(picture.ColorAt(200, 2), RGB(0x0C, 0x0E, 0x10));
    // Nothing but the bar in the 12-px strip at the right.
    for (int y = 0; y < 300; y += 7)
    {
        // x 689 lies in the 12-px strip right of the cards but left of the track at 691, so only
        // the background may show there.
        EXPECT_EQ(picture.ColorAt(689, y), RGB(0x0C, 0x0E, 0x10)) << y;
    }
    // A hovered card is lighter than a plain one at the same place.
    const RECT hovered = browser.rows[3].rect;
    const RECT plain = browser.rows[1].rect;
    EXPECT_GT(GetRValue(picture.ColorAt(hovered.right - 20, hovered.bottom - 10)),
              GetRValue(picture.ColorAt(plain.right - 20, plain.bottom - 10)));

    // With no card list the picture is the background alone.
    CAddonBrowserWnd::State empty = browser.GetState();
    empty.cards = nullptr;
    Gdiplus::Bitmap none(700, 300);
    {
        Gdiplus::Graphics graphics(&none);
        CAddonBrowserWnd::Draw(graphics, empty);
    }
    EXPECT_EQ(PixelAt(none, 200, 100), RGB(0x0C, 0x0E, 0x10));
}
