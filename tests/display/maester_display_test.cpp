/*
 * Drives the maester page in a popup top-level with the real pointer: xdotool clicks go to screen
 * points computed from the chain strip's own hit rectangles, while this thread dispatches until
 * the page's state shows the result. Each step first waits until the screen matches the tree's
 * composition, looking every kPictureLook, then checks state, then photographs the frame to see
 * more than a blank ground. The stage panel starts at stage2, a card press moves it to stage3, and
 * a group's add button swaps it for the add-on browser.
 */
#include "tests/display/display_test_support.h"

#include "pages/maester_viewport_wnd.h"

#include <string>

using namespace brvl::backend;

namespace
{

// Screen point at the centre of the strip's first hit rectangle of `kind` in
// group `group` (any entry for an add button).
POINT StripScreenPoint(const CChainStripWnd& strip, int kind, int group, int entry)
{
    // The first match in the strip's order wins; for kChainStripAddButton the entry index is not
    // compared, so callers pass -1.
    for (const ChainStripHitRect& hit : strip.hitRects)
    {
        if (hit.kind == kind && hit.groupIndex == group &&
            (kind == kChainStripAddButton || hit.entryIndex == entry))
        {
            // Integer halving of the edges: a hit of {10, 20, 31, 41} gives client point (20, 30),
            // which ScreenOf then maps to the screen.
            return ScreenOf(strip, (hit.rect.left + hit.rect.right) / 2,
                            (hit.rect.top + hit.rect.bottom) / 2);
        }
    }
    // The failure is recorded without ending the test, which goes on with a click at the screen's
    // origin.
    ADD_FAILURE() << "no hit rectangle " << kind << " " << group << "/" << entry;
    return {0, 0};
}

std::string ClickAt(POINT at)
{
    // The pointer moves and pauses before the press, so the click lands at `at` and not where the
    // pointer was.
    return "mousemove " + At(at) + " sleep 0.1 click 1";
}

// The page in a top-level window, used through the display: a press on a
// strip card selects it and rebuilds the stage panel (the parent hears of it),
// a group's plus opens the add-on browser in the panel's place.
TEST_F(DisplayTest, TheMaesterPageAnswersClicksOnTheChainStripThroughTheDisplay)
{
    ASSERT_TRUE(frame.CreateTopLevel(RECT{60, 60, 1020, 700}, WS_POPUP | WS_VISIBLE));
    ::SetWindowTextW(frame.GetSafeHwnd(), L"BRVL maester display test");
    int changed = 0;
    // Counts the page's stage panel notices to its parent; reset once the page has shown, so only
    // the press is counted.
    frame.On(WMU_STAGE_PANEL_CHANGED,
             [&](WPARAM, LPARAM) -> std::optional<LRESULT>
             {
                 ++changed;
                 return 0;
             });
    CMaesterViewportWnd page;
    ASSERT_TRUE(page.Create(&frame));
    const auto stage3 = kDisplayOutput / "display_maester_stage3.png";
    ASSERT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(stage3, frame); }, kGenerousWait,
                              kPictureLook))
        << "the page never showed";
    // The page starts on stage2, so the wait below for stage3 can only pass through the press.
    ASSERT_EQ(page.stagePanel.panel.name, "stage2");
    changed = 0;

    // search --sync blocks until the titled window is visible and && clicks only once it is found;
    // the card at group 1, entry 1 is the Dynamics card.
    const bool selected = RunWhileDispatching(
        Xdotool("search --sync --onlyvisible --name '^BRVL maester display test$'") +
            " >/dev/null && " +
            Xdotool(ClickAt(StripScreenPoint(page.chainStrip.strip, kChainStripCard, 1, 1))),
        [&] { return page.stagePanel.panel.name == "stage3"; });
    ASSERT_TRUE(selected) << "the press on the Dynamics card never reached the page";
    EXPECT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(stage3, frame); }, kGenerousWait,
                              kPictureLook))
        << "the screen lags behind the page";
    // Exactly one notice: a press that rebuilt the panel twice would fail here.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(page.chainStrip.GetGroups()[1].entries[1].selected);
    EXPECT_GT(PhotographWhenDrawn(stage3, ScreenAreaOf(frame)), kBlankColours);

    // No search this time: the window is already known to be on the screen.
    const bool opened = RunWhileDispatching(
        Xdotool(ClickAt(StripScreenPoint(page.chainStrip.strip, kChainStripAddButton, 2, -1))),
        [&] { return page.browserShown; });
    ASSERT_TRUE(opened) << "the plus of the tone group never opened the browser";
    const auto browser = kDisplayOutput / "display_maester_browser.png";
    EXPECT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(browser, frame); }, kGenerousWait,
                              kPictureLook))
        << "the screen lags behind the page";
    EXPECT_EQ(page.browserFilter, "POSTMATCHTONE");
    EXPECT_TRUE(page.addonBrowser.IsWindowVisible());
    // The browser takes the panel's place, so the stage panel is hidden.
    EXPECT_FALSE(page.stagePanel.IsWindowVisible());
    EXPECT_FALSE(page.addonBrowser.cards.empty());
    EXPECT_GT(PhotographWhenDrawn(browser, ScreenAreaOf(frame)), kBlankColours);
    page.DestroyWindow();
}

} // namespace
