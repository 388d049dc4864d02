/*
 * Puts a codex viewport page in a popup frame, feeds it two stereo sine buffers, then clicks each
 * of its tabs with xdotool on the real display. After each click, the test pumps messages until
 * the page's mode matches the tab. It then waits until the screen equals the composed window tree
 * and checks that only that tab's graph is visible. Two of the tabs are also photographed.
 * TabCentre turns a tab index into the screen point the click goes to.
 */
#include "tests/display/display_test_support.h"

#include "pages/codex_viewport_wnd.h"
#include "tests/support/signals.h"

using namespace brvl::backend;

namespace
{

// The screen point of the middle of tab `index`, found through the switch's
// own hit test.
POINT TabCentre(const CSegmentSwitchWnd& tabs, int index)
{
    CRect client;
    tabs.GetClientRect(&client);
    // Scans every column of the switch's middle row and keeps the first and last x whose hit test
    // gives `index`; a tab hit from x 100 to 199 yields x 149.
    int first = -1;
    int last = -1;
    const int y = client.Height() / 2;
    for (int x = 0; x < client.right; ++x)
    {
        if (tabs.HitTest(CPoint(x, y)) == index)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return ScreenOf(tabs, (first + last) / 2, y);
}

TEST_F(DisplayTest, CodexTabsSwitchTheGraphThroughTheDisplay)
{
    ASSERT_TRUE(frame.CreateTopLevel(RECT{60, 60, 1040, 720}, WS_POPUP | WS_VISIBLE));
    ::SetWindowTextW(frame.GetSafeHwnd(), L"BRVL codex display test");
    CCodexViewportWnd page;
    ASSERT_TRUE(page.Create(&frame, CRect(10, 10, 970, 650)));
    AudioBuffer source = StereoSine(330, 8000, 2.0, 0.4);
    AudioBuffer processed = StereoSine(330, 8000, 2.0, 0.7);
    // Starting at 1 and stepping by 2, this halves the second sample of every interleaved pair,
    // which gives the processed buffer its uneven balance.
    for (std::size_t i = 1; i < processed.samples.size(); i += 2)
    {
        processed.samples[i] *= 0.5; // a processed image leaning left
    }
    page.SetSourceData(source);
    page.SetProcessedData(processed);
    page.SetCursor(0.8);
    const auto shown = kDisplayOutput / "display_codex_shown.png";
    ASSERT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(shown, frame); }, kGenerousWait,
                              kPictureLook))
        << "the page never showed";

    // Every tab in turn and back to the first; the two pictures are taken
    // as their tabs show.
    struct Step
    {
        int tab;
        CWnd* graph;
        const char* picture; // null: none
    };
    // Each entry pairs a tab with the one graph expected to be visible while it is chosen; the
    // energy tab comes first and the reference tab last.
    const Step steps[] = {{kCodexEnergy, &page.energyGraph, nullptr},
                          {kCodexSpectrum, &page.toneGraph, "display_codex_spectrum.png"},
                          {kCodexStereo, &page.stereoGraph, "display_codex_stereo.png"},
                          {kCodexActivity, &page.activityGraph, nullptr},
                          {kCodexReference, &page.previewGraph, nullptr}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(::testing::Message() << "tab " << step.tab);
        const POINT at = TabCentre(page.tabSwitch, step.tab);
        // `search --sync` holds the click until the frame is visible. The command runs on another
        // thread while this one dispatches, so the click reaches the switch and the loop ends once
        // the page's mode equals the step's tab.
        const bool switched = RunWhileDispatching(
            Xdotool("search --sync --onlyvisible --name '^BRVL codex display test$'") +
                " >/dev/null && " + Xdotool("mousemove " + At(at) + " sleep 0.1 click 1"),
            [&] { return page.mode == step.tab; });
        ASSERT_TRUE(switched) << "the click was not heard";
        page.SetCursor(1.0);
        EXPECT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(shown, frame); }, kGenerousWait,
                                  kPictureLook))
            << "the screen lags behind the page";
        // Every one of the five graphs is checked, so a graph left showing from the previous tab
        // fails here too.
        for (CWnd* graph :
             {static_cast<CWnd*>(&page.previewGraph), static_cast<CWnd*>(&page.energyGraph),
              static_cast<CWnd*>(&page.toneGraph), static_cast<CWnd*>(&page.stereoGraph),
              static_cast<CWnd*>(&page.activityGraph)})
        {
            EXPECT_EQ(::IsWindowVisible(graph->GetSafeHwnd()) != FALSE, graph == step.graph)
                << graph->GetDlgCtrlID();
        }
        if (step.picture != nullptr)
        {
            // The picture covers the graph's whole window rectangle and must hold more colours
            // than kBlankColours.
            EXPECT_GT(PhotographWhenDrawn(kDisplayOutput / step.picture, ScreenAreaOf(*step.graph)),
                      kBlankColours);
        }
    }
}

} // namespace
