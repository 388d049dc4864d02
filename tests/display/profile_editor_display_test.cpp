/*
 * Drives the reference profile editor page with real pointer drags and records, on each
 * WMU_PROFILE_EDITOR_ACTION the page sends its frame, the action code with the page's spline point
 * 3 and tone tilt as they stand at that moment. A spline point drag and then a slider drag must
 * each give exactly one action of code 0, with the new value already in place when the parent
 * hears of it. Drag points come from the editor's and the slider's own layout functions, so they
 * follow any change of layout.
 */
#include "tests/display/display_test_support.h"

#include "engine/profiles/synthetic_profile.h"
#include "profiles/profile_editor_page_wnd.h"

#include <cmath>
#include <vector>

using namespace brvl::backend;

namespace
{

using Page = CReferenceProfileEditorViewportWnd;
using Editor = CProfileSpectrumEditorWnd;

// Screen point of a spectrum point `j` reading `db`.
POINT EditorScreenPoint(const Editor& editor, std::size_t j, double db)
{
    CRect client;
    editor.GetClientRect(&client);
    // The editor's own static plot geometry at its current client size, so the point found is
    // where the control draws point j at `db`.
    const RECT plot = Editor::PlotRect(client.Size());
    const Gdiplus::PointF c = Editor::ControlPointPosition(plot, j, editor.points.size(), db);
    // lround takes the float position to the nearest pixel before it is mapped to the screen.
    return ScreenOf(editor, int(std::lround(c.X)), int(std::lround(c.Y)));
}

// Screen point on a slider's track at position v (0..1).
POINT SliderScreenPoint(const CHorizontalSliderWnd& slider, double v)
{
    const SliderLayout layout = slider.Layout();
    // v = 0 is the track's left edge and v = 1 its right: on a track from 100 to 300, v = 0.5
    // gives x 200 and v = 0.9 gives x 280, at the track's vertical middle.
    const int x =
        layout.track.left + int(std::lround(v * double(layout.track.right - layout.track.left)));
    return ScreenOf(slider, x, (layout.track.top + layout.track.bottom) / 2);
}

std::string Drag(POINT from, POINT to)
{
    // The drag passes through the midpoint, so the control hears at least one move with the button
    // held between press and release.
    const POINT middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    return "mousemove " + At(from) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " + At(middle) +
           " sleep 0.1 mousemove " + At(to) + " sleep 0.1 mouseup 1";
}

// The page in a top-level window, used through the display: a spline point
// and a slider dragged with the real pointer, each gesture ending in exactly
// one live edit that already carries the change.
TEST_F(DisplayTest, TheProfileEditorPageSendsALiveEditForEachGestureThroughTheDisplay)
{
    ASSERT_TRUE(frame.CreateTopLevel(RECT{60, 60, 1020, 580}, WS_POPUP | WS_VISIBLE));
    ::SetWindowTextW(frame.GetSafeHwnd(), L"BRVL profile editor display test");
    Page page;
    ASSERT_TRUE(page.Create(CRect(0, 0, 960, 520), &frame));
    page.SetProfile(BuildSyntheticDefaultProfile(), L"");

    // What the parent sees during each send: the action and the edit in effect.
    std::vector<int> actions;
    std::vector<double> midPointThree;
    std::vector<double> tilts;
    // The handler reads the page itself, so each recorded value is the one in effect while the
    // send runs, not after it.
    frame.On(WMU_PROFILE_EDITOR_ACTION,
             [&](WPARAM, LPARAM lParam) -> std::optional<LRESULT>
             {
                 // The action is copied out of lParam inside the handler.
                 actions.push_back(reinterpret_cast<const ProfileEditorAction*>(lParam)->action);
                 midPointThree.push_back(page.midPoints[3]);
                 tilts.push_back(page.GetToneTiltDb());
                 return 0;
             });
    const auto pointShot = kDisplayOutput / "display_profile_editor_point.png";
    ASSERT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(pointShot, frame); }, kGenerousWait,
                              kPictureLook))
        << "the page never showed";

    const POINT from = EditorScreenPoint(page.spectrumEditor, 3, page.spectrumEditor.points[3]);
    // The same index at a reading of 9 dB: only the reading changes between the two points.
    const POINT to = EditorScreenPoint(page.spectrumEditor, 3, 9.0);
    const bool dragged = RunWhileDispatching(
        Xdotool("search --sync --onlyvisible --name '^BRVL profile editor display test$'") +
            " >/dev/null && " + Xdotool(Drag(from, to)),
        [&] { return !actions.empty(); });
    ASSERT_TRUE(dragged) << "the point drag never ended in a live edit";
    EXPECT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(pointShot, frame); }, kGenerousWait,
                              kPictureLook))
        << "the screen lags behind the page";
    ASSERT_EQ(actions, (std::vector<int>{0}));
    // The tolerance allows for the pixel rounding of the drag's end.
    EXPECT_NEAR(midPointThree[0], 9.0, 0.3) << "the edit is in place when the parent hears of it";

    // Only the actions are cleared: midPointThree and tilts keep growing, so tilts.back() belongs
    // to the slider's edit.
    actions.clear();
    const double tiltBefore = page.GetToneTiltDb();
    // From the middle of the track to 90% of it: a drag to the right, which must raise the tilt.
    const bool slid =
        RunWhileDispatching(Xdotool(Drag(SliderScreenPoint(page.toneTiltSlider, 0.5),
                                         SliderScreenPoint(page.toneTiltSlider, 0.9))),
                            [&] { return !actions.empty(); });
    ASSERT_TRUE(slid) << "the slider drag never ended in a live edit";
    const auto tiltShot = kDisplayOutput / "display_profile_editor_tilt.png";
    EXPECT_TRUE(DispatchUntil([&] { return ScreenShowsTheTree(tiltShot, frame); }, kGenerousWait,
                              kPictureLook))
        << "the screen lags behind the page";
    // The drag's two intermediate moves must not each send an action.
    ASSERT_EQ(actions, (std::vector<int>{0})) << "one edit at the drag's end, none during it";
    EXPECT_GT(tilts.back(), tiltBefore);
    // Read from the page directly: the spline point kept its value through the slider's edit.
    EXPECT_NEAR(page.midPoints[3], 9.0, 0.3) << "the slider leaves the spline alone";
}

} // namespace
