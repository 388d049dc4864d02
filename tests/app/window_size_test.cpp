// The main window's first size and its least size: the first window lies
// inside the screen's work area, the frame is never made smaller than its
// least size, and at either size every page shows its controls whole (the
// profile creator's buttons, the stereo bloom of the creator and the editor,
// the Maester stage knobs, the Codex graph). On a screen smaller than the
// least size the pages keep their buttons whole.

#include "engine/profiles/synthetic_profile.h"
#include "platform/win32/window_picture.h"
#include "platform/win32/window_system.h"
#include "profiles/profile_inspector_panels.h"
#include "profiles/stereo_bloom_painter.h"
#include "tests/app/main_window_kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

RECT ClientOnScreen(HWND hwnd)
{
    RECT client{};
    ::GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    ::OffsetRect(&client, origin.x, origin.y);
    return client;
}

// The visible descendants of `hwnd` that show only in part inside `visible`
// (screen pixels), each seen through every window above it.
// A window in `skip` is left out with what it holds.
void CollectCutControls(HWND hwnd, const RECT& visible, HWND skip, std::vector<int>& cutIds)
{
    const auto window = brvl::win32::WindowSystem::Instance().Find(hwnd);
    if (!window)
    {
        return;
    }
    for (HWND child : window->children)
    {
        RECT place{};
        RECT shown{};
        if (child == skip || !::IsWindowVisible(child) || !::GetWindowRect(child, &place) ||
            !::IntersectRect(&shown, &place, &visible))
        {
            continue;
        }
        if (!::EqualRect(&shown, &place))
        {
            cutIds.push_back(::GetDlgCtrlID(child));
        }
        RECT inside{};
        const RECT client = ClientOnScreen(child);
        ::IntersectRect(&inside, &client, &shown);
        CollectCutControls(child, inside, skip, cutIds);
    }
}

std::vector<int> CutControlsOf(const CWnd& page, HWND skip = nullptr)
{
    std::vector<int> cutIds;
    CollectCutControls(page.GetSafeHwnd(), ClientOnScreen(page.GetSafeHwnd()), skip, cutIds);
    return cutIds;
}

RECT ClientOf(const CWnd& wnd)
{
    RECT client{};
    wnd.GetClientRect(&client);
    return client;
}

class WindowSize : public MainWindowTest
{
protected:
    // 1600 x 1000 without a panel, as the display tests' virtual screen.
    void StartOn(RECT workArea)
    {
        session->SetScreen(RECT{0, 0, workArea.right, workArea.bottom + 40}, workArea);
        ASSERT_NE(Start(), nullptr);
        Idle();
        view = View();
        ASSERT_NE(view, nullptr);
    }

    // How the Maester stage panel's knobs show: whole, in a panel that scrolls
    // to each of them whole, or in a panel that scrolls but is lower than a knob.
    enum class StagePanel
    {
        Whole,
        ScrollsToEachKnobWhole,
        Scrolls,
    };

    // Each page in turn, with what it must show whole at the frame's size, and
    // the profile creator's buttons whole inside their page. Where the Maester
    // stage panel scrolls, the rest of that page shows whole.
    void ExpectEveryPageShowsItsControlsWhole(const std::string& picturePrefix,
                                              StagePanel stagePanel = StagePanel::Whole)
    {
        const ReferenceProfile profile = BuildSyntheticDefaultProfile();
        struct Page
        {
            const char* name;
            CWnd* window;
            std::function<void()> show;
        };
        const Page pages[] = {
            {"apprentice", &view->apprenticePage, [&] { view->modeMenuBar.SetSelectedIndex(0); }},
            {"maester", &view->maesterPage, [&] { view->modeMenuBar.SetSelectedIndex(1); }},
            {"codex", &view->codexPage, [&] { view->modeMenuBar.SetSelectedIndex(2); }},
            {"profile_creator", &view->profileCreatorPage,
             [&]
             {
                 view->SendMessage(WM_COMMAND, CBrimvaleView::kCreateNewReferenceCommand, 0);
                 view->profileCreatorPage.GetInspector().SetProfile(profile, L"Analysed.prs");
                 view->profileCreatorPage.SetAnalyzed(true);
             }},
            {"profile_editor", &view->profileEditorPage,
             [&]
             {
                 view->SendMessage(WM_COMMAND, CBrimvaleView::kReferenceProfileEditorCommand, 0);
                 view->profileEditorPage.SetProfile(profile, L"Edited.prs");
             }},
        };
        for (const Page& page : pages)
        {
            SCOPED_TRACE(page.name);
            page.show();
            Idle();
            ASSERT_TRUE(page.window->IsWindowVisible());
            if (stagePanel != StagePanel::Whole && page.window == &view->maesterPage)
            {
                if (stagePanel == StagePanel::ScrollsToEachKnobWhole)
                {
                    ExpectEachControlFitsTheStagePanel();
                }
                EXPECT_EQ(CutControlsOf(*page.window, view->maesterPage.stagePanel.GetSafeHwnd()),
                          std::vector<int>{})
                    << "controls (by id) outside the stage panel show only in part";
            }
            else
            {
                EXPECT_EQ(CutControlsOf(*page.window), std::vector<int>{})
                    << "controls (by id) show only in part";
            }
            EXPECT_TRUE(RenderWindowToPng(frame->GetSafeHwnd(),
                                          std::filesystem::path(BRVL_TEST_OUTPUT_DIR) /
                                              (picturePrefix + page.name + ".png")));
        }

        const RECT creator = ClientOf(view->profileCreatorPage);
        const ProfileCreatorLayout layout = CProfileCreatorViewportWnd::ComputeLayout(creator);
        EXPECT_LE(layout.analyzeButton.bottom, creator.bottom) << "Analyze is cut";
        EXPECT_LE(layout.saveButton.bottom, creator.bottom) << "Save Profile is cut";
        EXPECT_LE(layout.cancelButton.bottom, creator.bottom) << "Cancel is cut";
        EXPECT_LE(layout.dropZone.bottom, layout.analyzeButton.top)
            << "the drop zone covers the buttons";
    }

    // The stereo blooms of the creator and the editor and the Codex graph have
    // room to draw, as they have from the least size up.
    void ExpectTheGraphsHaveRoom()
    {
        const ReferenceProfile profile = BuildSyntheticDefaultProfile();
        const auto widths = ComputeBandWidths(profile);
        const RECT widthPanel =
            LayOutInspector(ClientOf(view->profileCreatorPage.GetInspector())).widthPanel;
        const RECT creatorBloom{widthPanel.left + 40, widthPanel.top + 52, widthPanel.right - 40,
                                widthPanel.bottom - 28};
        EXPECT_FALSE(LayOutStereoBloom(creatorBloom, widths).empty())
            << "the creator's stereo bloom draws nothing";
        const RECT bloomView = ClientOf(view->profileEditorPage.bloomView);
        const RECT editorBloom{24, 30, bloomView.right - 24, bloomView.bottom - 18};
        EXPECT_FALSE(LayOutStereoBloom(editorBloom, widths).empty())
            << "the editor's stereo bloom draws nothing";
        EXPECT_GE(ClientOf(view->codexPage.previewGraph).bottom, kLeastGraphHeight)
            << "the Codex graph is a strip";
    }

    void ExpectEachControlFitsTheStagePanel()
    {
        const CWnd& panel = view->maesterPage.stagePanel;
        ASSERT_TRUE(panel.IsWindowVisible()) << "the stage panel is gone";
        const LONG height = ClientOf(panel).bottom;
        const auto record = brvl::win32::WindowSystem::Instance().Find(panel.GetSafeHwnd());
        ASSERT_TRUE(record);
        int controls = 0;
        ForEachVisibleDescendant(panel.GetSafeHwnd(),
                                 [&](HWND control)
                                 {
                                     RECT place{};
                                     ::GetWindowRect(control, &place);
                                     if (place.bottom - place.top < height / 2)
                                     {
                                         return; // not a knob cell
                                     }
                                     ++controls;
                                     EXPECT_LE(place.bottom - place.top, height)
                                         << "control " << ::GetDlgCtrlID(control)
                                         << " is taller than the stage panel";
                                 });
        EXPECT_GT(controls, 0) << "the stage panel shows no knob";
    }

    static void ForEachVisibleDescendant(HWND hwnd, const std::function<void(HWND)>& visit)
    {
        const auto window = brvl::win32::WindowSystem::Instance().Find(hwnd);
        if (!window)
        {
            return;
        }
        for (HWND child : window->children)
        {
            if (::IsWindowVisible(child))
            {
                visit(child);
                ForEachVisibleDescendant(child, visit);
            }
        }
    }

    static constexpr LONG kLeastGraphHeight = 160;

    TracingView* view = nullptr;
};

TEST_F(WindowSize, TheFirstWindowLiesInsideTheWorkAreaAndShowsEveryPageWhole)
{
    StartOn(RECT{0, 0, 1600, 1000});
    RECT window{};
    frame->GetWindowRect(&window);
    EXPECT_EQ(window.right - window.left, CMainFrame::kFirstFrameSize.cx);
    EXPECT_EQ(window.bottom - window.top, CMainFrame::kFirstFrameSize.cy);
    EXPECT_GE(window.left, 0);
    EXPECT_GE(window.top, 0);
    EXPECT_LE(window.right, 1600);
    EXPECT_LE(window.bottom, 1000);
    ExpectEveryPageShowsItsControlsWhole("first_size_");
    ExpectTheGraphsHaveRoom();
}

TEST_F(WindowSize, OnASmallerScreenTheFirstWindowIsHeldToTheWorkArea)
{
    for (const RECT workArea : {RECT{0, 0, 1280, 984}, RECT{0, 0, 1024, 728}})
    {
        const RECT first = CMainFrame::FirstFrameRect(workArea);
        EXPECT_GE(first.left, workArea.left);
        EXPECT_GE(first.top, workArea.top);
        EXPECT_LE(first.right, workArea.right);
        EXPECT_LE(first.bottom, workArea.bottom);
    }
    StartOn(RECT{0, 0, 1280, 984});
    RECT window{};
    frame->GetWindowRect(&window);
    EXPECT_LE(window.right, 1280) << "the window is wider than the screen";
    EXPECT_LE(window.bottom, 984);
}

// A work area smaller than the least size holds the frame to the screen, so
// the pages get less room than they were laid out for: their buttons still
// show whole where they can be clicked.
TEST_F(WindowSize, OnAScreenSmallerThanTheLeastSizeEveryPageKeepsItsButtonsWhole)
{
    StartOn(RECT{0, 0, 1024, 728});
    RECT window{};
    frame->GetWindowRect(&window);
    EXPECT_LE(window.bottom - window.top, 728);
    ExpectEveryPageShowsItsControlsWhole("small_screen_", StagePanel::Scrolls);
}

TEST_F(WindowSize, TheFrameKeepsItsLeastSizeAtWhichEveryPageStaysUsable)
{
    StartOn(RECT{0, 0, 1600, 1000});
    frame->SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOMOVE);
    RECT window{};
    frame->GetWindowRect(&window);
    EXPECT_EQ(window.right - window.left, CMainFrame::kLeastFrameSize.cx);
    EXPECT_EQ(window.bottom - window.top, CMainFrame::kLeastFrameSize.cy);
    Idle();
    ExpectEveryPageShowsItsControlsWhole("least_size_", StagePanel::ScrollsToEachKnobWhole);
    ExpectTheGraphsHaveRoom();
}

} // namespace
