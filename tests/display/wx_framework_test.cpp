// The framework's frame (menu bar, pane, status bar, view) under the display:
// its menus open as native top-levels of their own and take real clicks.

#include "tests/display/display_test_support.h"
#include "tests/platform/framework_fixture.h"

namespace
{

// Fixture that starts the test app and waits until its main frame is seen on screen, so each test
// begins with a shown frame.
class FrameworkOnDisplay : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        // With no display the test is skipped; mainFrame stays null, so TearDown leaves it alone.
        if (IsSkipped())
        {
            return;
        }
        // A fresh trace, so counts such as "view import" start at zero in each test.
        Trace() = FrameworkTrace{};
        ASSERT_TRUE(app.InitInstance());
        // The cast gives null when the main window is not a TestFrame; the assert then stops the
        // test.
        mainFrame = dynamic_cast<TestFrame*>(app.m_pMainWnd);
        ASSERT_NE(mainFrame, nullptr);
        ASSERT_TRUE(DispatchUntil(
            [this] {
                return ScreenShowsTheTree(kDisplayOutput / "display_framework_shown.png",
                                          *mainFrame);
            },
            kGenerousWait, kPictureLook))
            << "the frame never showed";
    }

    void TearDown() override
    {
        // Destroyed only while it is still a window, in case a test already ended it.
        if (mainFrame != nullptr && ::IsWindow(mainFrame->GetSafeHwnd()))
        {
            mainFrame->DestroyWindow();
        }
        DisplayTest::TearDown();
    }

    // Screen point at the centre of the menu bar's item `index`, for xdotool to move to.
    POINT TopItem(int index) const
    {
        const CRect item = mainFrame->m_wndMenuBar.ItemRect(index);
        return ScreenOf(mainFrame->m_wndMenuBar, item.CenterPoint().x, item.CenterPoint().y);
    }

    TestApp app;
    TestFrame* mainFrame = nullptr;
};

TEST_F(FrameworkOnDisplay, AClickedMenuOpensOnScreenAndItsItemRunsTheCommand)
{
    CMFCMenuBar& bar = mainFrame->m_wndMenuBar;
    const bool opened = RunWhileDispatching(Xdotool("mousemove " + At(TopItem(0)) + " click 1"),
                                            [&] { return bar.OpenPopup() != nullptr; });
    ASSERT_TRUE(opened) << "a click on File did not open its menu";
    EXPECT_TRUE(DispatchUntil(
        [&]
        {
            return bar.OpenPopup() != nullptr &&
                   ScreenShowsTheTree(kDisplayOutput / "display_menu_shown.png", *bar.OpenPopup());
        },
        kGenerousWait, kPictureLook))
        << "the menu is not shown as it is drawn";
    // The photographed frame with its menu must show more colours than a blank screen.
    EXPECT_GT(
        PhotographWhenDrawn(kDisplayOutput / "display_menu_open.png", ScreenAreaOf(*mainFrame)),
        kBlankColours);

    const CPoint item = bar.OpenPopup()->ItemScreenRect(1).CenterPoint(); // "Import Audio.."
    const bool ran = RunWhileDispatching(Xdotool("mousemove " + At(item) + " sleep 0.1 click 1"),
                                         [&] { return Trace().Count("view import") == 1; });
    EXPECT_TRUE(ran) << "the item's command did not reach the view";
    // Choosing the item also closes the popup.
    EXPECT_EQ(bar.OpenPopup(), nullptr);
}

} // namespace
