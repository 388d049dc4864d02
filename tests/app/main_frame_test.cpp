// The main frame and its toolbar strip without a display: caption, the
// strip's height at each DPI and when hidden, the menu's rules, the picture.

#include "tests/app/main_window_kit.h"

#include "app/app_toolbar_pane.h"
#include "base/unicode_text.h"
#include "platform/win32/backend_bridge.h"
#include "platform/win32/window_picture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

namespace
{

// Fixture that adds a helper measuring a child window in the frame's client coordinates, so the
// positions of the strip, menu bar and view can be compared directly.
class MainFrame : public MainWindowTest
{
protected:
    CRect RectOf(CWnd& wnd) const
    {
        CRect rect;
        wnd.GetWindowRect(&rect);
        frame->ScreenToClient(&rect);
        return rect;
    }
};

// The caption shows only what follows the last forward slash or a drive colon, and a backslash
// stays in the name. An empty path, a trailing slash or a bare drive give the program name alone.
TEST(MainFrameCaption, NamesTheTrackFileAfterTheProgram)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {L"", L"BRVL"},
        {L"/home/me/Mix\\1.wav", L"BRVL - Mix\\1.wav"},
        {L"/home/me/Mix 1.wav", L"BRVL - Mix 1.wav"},
        {L"C:/Music\\mixed/Song.flac", L"BRVL - Song.flac"},
        {L"Mix.wav", L"BRVL - Mix.wav"},
        {L"C:Mix.wav", L"BRVL - Mix.wav"},
        {L"/home/me/", L"BRVL"},
        {L"C:", L"BRVL"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CMainFrame::CaptionFor(c.path), c.caption) << WideToUtf8(c.path);
    }
}

TEST_F(MainFrame, TheCaptionFollowsTheLoadedTrackAndIsSetOnlyWhenItDiffers)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(Caption(), L"BRVL");
    TempDir temp;
    WriteTrack(temp / "Mix 1.wav");
    CString error;
    ASSERT_TRUE(Document()->LoadAudioFile(FsPathToWide(temp / "Mix 1.wav"), error));
    Idle();
    EXPECT_EQ(Caption(), L"BRVL - Mix 1.wav");

    // Counts the WM_SETTEXT messages seen by TracingFrame. A further idle pass and a forced title
    // update must not send the same text again.
    const int changes = Startup().captionChanges;
    Idle();
    frame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(Startup().captionChanges, changes) << "an unchanged caption was set again";
    // The caption comes from the loaded track's path, so retitling the document must leave it
    // unchanged.
    Document()->SetTitle(L"Something else");
    Idle();
    EXPECT_EQ(Caption(), L"BRVL - Mix 1.wav") << "the document's title plays no part";
}

TEST_F(MainFrame, TheStripIsTheScaledBarHeightPlusItsLine)
{
    struct Case
    {
        UINT dpi;
        int thickness;
    };
    // The thickness is the 48-pixel bar height scaled by dpi/96, plus a 2-pixel line: 48 + 2 = 50
    // at 96, 72 + 2 = 74 at 144, and 96 + 2 = 98 at 192.
    for (const Case& c : {Case{96, 50}, Case{144, 74}, Case{192, 98}})
    {
        SCOPED_TRACE(c.dpi);
        ASSERT_NE(Start(c.dpi), nullptr);
        CAppToolbarPane& pane = frame->ToolbarPane();
        // The horizontal layout request spans 32767 across and the strip's thickness down. The
        // vertical request swaps the two.
        EXPECT_EQ(pane.CalcFixedLayout(FALSE, TRUE), CSize(32767, c.thickness));
        EXPECT_EQ(pane.CalcFixedLayout(FALSE, FALSE), CSize(c.thickness, 32767));
        EXPECT_EQ(RectOf(pane).Height(), c.thickness);
        EXPECT_EQ(RectOf(pane).top, RectOf(frame->MenuBar()).bottom)
            << "the strip is below the menu";
        CRect host;
        pane.Host().GetWindowRect(&host);
        CRect paneRect;
        pane.GetWindowRect(&paneRect);
        EXPECT_EQ(host, paneRect) << "the toolbar fills the strip";
        EXPECT_EQ(pane.Host().GetBarHeight(), 48);

        // Each pass destroys the frame, exits the application, makes a new one and resets the
        // trace, so the next Start begins afresh at the next DPI.
        frame->DestroyWindow();
        app->ExitInstance();
        app = std::make_unique<TracingApp>();
        Startup() = StartupTrace{};
    }
}

TEST_F(MainFrame, WithoutItsToolbarTheStripKeepsTheFallbackHeight)
{
    ASSERT_NE(Start(144), nullptr);
    CAppToolbarPane& pane = frame->ToolbarPane();
    pane.Host().DestroyWindow();
    // With its host window gone, the strip falls back to a fixed 52 plus the 2-pixel line, here at
    // 144 DPI.
    EXPECT_EQ(pane.CalcFixedLayout(FALSE, TRUE), CSize(32767, 52 + 2));
    pane.AdjustLayout(); // nothing to move
}

TEST_F(MainFrame, HiddenFromTheViewMenuTheStripCollapsesAndComesBackScaled)
{
    ASSERT_NE(Start(144), nullptr);
    CAppToolbarPane& pane = frame->ToolbarPane();
    CWnd& view = *frame->GetActiveView();
    const int viewTop = RectOf(view).top;

    // The command toggles the strip. Hidden, it asks for zero size in both orientations, and the
    // view moves up by the 74-pixel strip at 144 DPI.
    ASSERT_TRUE(brvl::mfc::ChooseMenuCommand(frame, CMainFrame::kToolbarPaneId));
    EXPECT_FALSE(pane.IsVisible());
    EXPECT_EQ(pane.CalcFixedLayout(FALSE, TRUE), CSize(32767, 0));
    EXPECT_EQ(pane.CalcFixedLayout(FALSE, FALSE), CSize(0, 32767));
    CSize minimum;
    pane.GetMinSize(minimum);
    EXPECT_EQ(minimum, CSize(0, 0));
    EXPECT_EQ(RectOf(view).top, viewTop - 74) << "the view takes the strip's room";

    ASSERT_TRUE(brvl::mfc::ChooseMenuCommand(frame, CMainFrame::kToolbarPaneId));
    EXPECT_TRUE(pane.IsVisible());
    pane.GetMinSize(minimum);
    // Shown again, the minimum height is the scaled bar height, 72, without the 2-pixel line,
    // while the strip itself is 74.
    EXPECT_EQ(minimum, CSize(0, 72));
    EXPECT_EQ(RectOf(view).top, viewTop);
    EXPECT_EQ(RectOf(pane).Height(), 74);
}

// The developer's commands are reachable from a menu only when asked for.
TEST_F(MainFrame, DeveloperStartShowsTheDebugToolsMenu)
{
    struct Case
    {
        std::vector<std::wstring> arguments;
        bool debugTools;
    };
    // Only the exact double-dash flag adds the menu; the single-dash spelling does not.
    const Case cases[] = {{{}, false}, {{L"--developer"}, true}, {{L"-developer"}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments.empty() ? std::string("no arguments")
                                         : WideToUtf8(c.arguments.front()));
        app.reset(); // one application object at a time
        app = std::make_unique<TracingApp>();
        app->SetCommandLine(c.arguments);
        ASSERT_NE(Start(), nullptr);
        const HMENU menu = frame->m_hMenuDefault;
        int debugTools = -1;
        // Looks through the top-level items by position for the one titled Debug Tools; -1 remains
        // when it is absent.
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
        {
            if (brvl::win32::MenuItemText(menu, UINT(i), MF_BYPOSITION) == L"Debug Tools")
            {
                debugTools = i;
            }
        }
        EXPECT_EQ(debugTools >= 0, c.debugTools);
        if (c.debugTools)
        {
            ASSERT_GE(debugTools, 0);
            EXPECT_EQ(::GetMenuItemID(::GetSubMenu(menu, debugTools), 0), 32775u)
                << "UX Designer first";
            EXPECT_EQ(frame->MenuBar().ItemCount(), ::GetMenuItemCount(menu))
                << "the bar shows the developer menu";
        }
        EXPECT_EQ(Document() != nullptr, true) << "the flag is no file to open";
        frame->DestroyWindow();
        app->ExitInstance();
        // Clears the pointer to the destroyed frame before the next case's Start sets it again.
        frame = nullptr;
    }
}

TEST_F(MainFrame, TheToolbarHasTheFourButtonsAndFollowsTheUpdateHandlers)
{
    ASSERT_NE(Start(), nullptr);
    const std::vector<ToolbarItem>& items = frame->ToolbarPane().Host().Items();
    // Four buttons and one separator: index 2 is the separator, with command id 0 and width 12.
    ASSERT_EQ(items.size(), 5u);
    const int ids[] = {32776, 32786, 0, 32784, 32787};
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i].def.button.commandId, ids[i]) << i;
    }
    EXPECT_EQ(items[2].def.type, ToolbarButtonDef::kSeparator);
    EXPECT_EQ(items[2].def.separatorWidth, 12);
    EXPECT_EQ(items[0].tooltipTitle, L"") << "Import Audio has no tooltip";
    EXPECT_EQ(items[1].tooltipText, L"Create audio fingerprint from audio file");
    EXPECT_EQ(frame->ToolbarPane().Host().GetThemeIndex(), 2);

    // Idle runs the update handlers that enable or grey each button. Stop follows the view's busy
    // flag, which is set and then restored here.
    Idle();
    EXPECT_FALSE(items[4].enabled) << "Stop is greyed while nothing runs";
    EXPECT_TRUE(items[0].enabled);
    View()->processing.busy = true;
    Idle();
    EXPECT_TRUE(items[4].enabled);
    View()->processing.busy = false;
}

TEST_F(MainFrame, SettingChangesRenewTheToolbarsFontAndLayout)
{
    ASSERT_NE(Start(), nullptr);
    CToolbarHostWnd& host = frame->ToolbarPane().Host();
    Idle();
    // Asking for an image at height 17 adds one entry to the scaled-image cache. After a
    // setting-change broadcast the cache must be no larger than before, and the pumped messages
    // must lay the buttons out again.
    const size_t shown = host.ScaledImageCount();
    host.GetScaledImage(host.Items()[0], 17); // a height the bar never shows
    ASSERT_EQ(host.ScaledImageCount(), shown + 1);
    brvl::win32::BroadcastSettingChange();
    EXPECT_LE(host.ScaledImageCount(), shown) << "the scaled images were not dropped";
    PumpPendingMessages();
    EXPECT_FALSE(host.Items()[0].rect.IsRectEmpty()) << "the buttons were not laid out again";
}

TEST_F(MainFrame, ThePictureOfTheMainWindow)
{
    ASSERT_NE(Start(), nullptr);
    // Fixes the frame at 960 by 600 before the picture is taken, and Idle lets the status bar show
    // Ready.
    frame->MoveWindow(40, 40, 960, 600);
    Idle();
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), CString(L"Ready"));
    ASSERT_TRUE(RenderWindowToPng(frame->GetSafeHwnd(),
                                  std::filesystem::path(BRVL_TEST_OUTPUT_DIR) / "main_window.png"));
    EXPECT_NE(brvl::win32::WindowIcon(frame->GetSafeHwnd()), nullptr)
        << "the frame shows the program's icon";
    EXPECT_EQ(brvl::win32::IconResourceId(brvl::win32::WindowIcon(frame->GetSafeHwnd())), 128u);
}

} // namespace
